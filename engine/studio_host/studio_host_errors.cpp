#include "engine/studio_host/studio_host_errors.hpp"

#include "studio/host/host_errors.hpp"

namespace corvalith::engine {

EngineError describe_studio_error(std::string text) {
  auto classified = studio::classify_host_error(std::move(text));
  const auto& row = *classified.row;
  if (row.hint.empty()) return EngineError::invalid(std::move(classified.message));
  return EngineError::action(
      action_error_new(row.status, row.code, std::move(classified.message), std::string(row.hint)));
}

}  // namespace corvalith::engine
