// The address and main stream key of the program's own local RTMP ingest, which
// the Studio's stream publishes into and go-live reads its destinations from.
// The go-live start-up puts them here once its ingest listens; until then the
// slot is empty and every reader is told the local stream server isn't running.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

struct LocalIngest {
  std::string address;  // "rtmp://127.0.0.1:<port>/live"
  std::string key;      // never logged
};

inline constexpr std::string_view kGoliveOff = "Corvalith's local stream server isn't running.";
inline constexpr std::string_view kGoliveOffHint = "Restart Corvalith and try again.";

// None: the ingest has stopped.
void set_local_ingest(const Engine& engine, std::optional<LocalIngest> ingest);
// The address and key, or 422 "golive_off".
[[nodiscard]] EngineResult<LocalIngest> local_ingest_address(const Engine& engine);

}  // namespace corvalith::engine
