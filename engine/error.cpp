/*
 * Makes internal-kind records and turns an EngineError into its text, with the branch for each
 * alternative of the variant chosen at compile time.
 */
#include "engine/error.hpp"

#include <type_traits>

namespace corvalith::engine {

ErrorRecord error_record_from_texts(std::string code, std::string message, std::optional<std::string> hint) {
  return ErrorRecord{ErrorKind::Internal, std::move(code), std::move(message), std::move(hint)};
}

std::string to_text(const EngineError& e) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, EngineError::NotFound>) {
          return v.what + " not found";
        } else if constexpr (std::is_same_v<V, EngineError::Record>) {
          return v.record.message;
        } else if constexpr (std::is_same_v<V, EngineError::Store>) {
          return store::to_text(v.error);
        } else if constexpr (std::is_same_v<V, EngineError::Action>) {
          return v.error.message;
        } else if constexpr (std::is_same_v<V, EngineError::Internal>) {
          return "internal error: " + v.message;
        } else {
          // Takes the kinds with a plain message, NotFoundRecord included, whose code and hint are
          // left out of the text. A new alternative without a message member won't compile until
          // it has its own branch.
          return v.message;
        }
      },
      e.value);
}

}  // namespace corvalith::engine
