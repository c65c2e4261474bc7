// The media engine's one error type: seven kinds, each with its fixed text for the
// user. Every engine operation that can fail answers one; `engine_error_text` is
// the only way its meaning leaves the engine.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace corvalith::ziroraraz {

namespace engine_errors {
struct NoGraphicsCard {
  std::string reason;
  friend bool operator==(const NoGraphicsCard&, const NoGraphicsCard&) = default;
};
struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};
struct PictureBytes {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PictureBytes&, const PictureBytes&) = default;
};
struct ReadBack {
  std::string reason;
  friend bool operator==(const ReadBack&, const ReadBack&) = default;
};
struct Encoder {
  std::string message;
  friend bool operator==(const Encoder&, const Encoder&) = default;
};
struct Message {
  std::string message;
  friend bool operator==(const Message&, const Message&) = default;
};
struct PictureMissing {
  std::uint64_t picture = 0;
  friend bool operator==(const PictureMissing&, const PictureMissing&) = default;
};
}  // namespace engine_errors

using EngineError =
    std::variant<engine_errors::NoGraphicsCard, engine_errors::PictureSize,
                 engine_errors::PictureBytes, engine_errors::ReadBack, engine_errors::Encoder,
                 engine_errors::Message, engine_errors::PictureMissing>;

[[nodiscard]] std::string engine_error_text(const EngineError& error);
[[nodiscard]] inline std::string to_text(const EngineError& error) {
  return engine_error_text(error);
}

}  // namespace corvalith::ziroraraz
