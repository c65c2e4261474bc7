// The built-in Studio's media engine as the Studio routes answer it, with
// what was recovered after an unclean exit and the Safe Mode state when the
// Studio holds them.
#pragma once

#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "engine/running_marker.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::engine {

struct StudioEngineStatus {
  bool available = false;
  bool running = false;
  std::optional<std::string> version;
  std::optional<std::string> renderer;
  std::optional<std::string> detail;  // a sentence for the user
  std::optional<studio::Recovered> recovered;
  std::optional<SafeModeState> safe_mode;
  bool operator==(const StudioEngineStatus&) const = default;
};
CORVALITH_JSON_RECORD(StudioEngineStatus);

[[nodiscard]] json::Value studio_engine_status_to_json(const StudioEngineStatus& status);

}  // namespace corvalith::engine
