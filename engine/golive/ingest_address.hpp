// The address and main stream key of the program's own local RTMP ingest, which
// an external OBS and the Studio's stream publish into and go-live reads its
// destinations from. The address is the go-live state's; the key is the
// keychain's. Until the start-up's ingest listens every reader is told the
// local stream server isn't running.
#pragma once

#include <string>
#include <string_view>

#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::string_view kIngestKeyEntry = "golive_ingest_key";
inline constexpr std::string_view kGoliveOff = "Corvalith's local stream server isn't running.";
inline constexpr std::string_view kGoliveOffHint = "Restart Corvalith and try again.";

struct IngestUrl {
  std::string address;  // "rtmp://127.0.0.1:<port>/live"
  std::string key;      // never logged
};

// The stored key, or a new "qx_" and 36 hexadecimal digits stored for the next runs.
[[nodiscard]] EngineResult<std::string> load_or_create_ingest_key(const Engine& engine);

// The address and key, or 422 "golive_off".
[[nodiscard]] EngineResult<IngestUrl> local_ingest_address(const Engine& engine);
// The same address under the vertical picture's key: the main key and "v".
[[nodiscard]] EngineResult<IngestUrl> local_vertical_ingest_address(const Engine& engine);

}  // namespace corvalith::engine
