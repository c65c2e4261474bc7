// The link to OBS checked on demand (a fresh connection, never the link
// task's), and what OBS's own obs-websocket settings file on this computer
// says, for the OBS settings page and for adopting OBS's settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "engine/obs/obs_link.hpp"

namespace corvalith::engine {

struct ObsLinkView {
  std::string state;
  std::optional<std::string> detail;
  std::string host;
  std::uint16_t port = kObsDefaultPort;
  bool has_password = false;
  bool automatic = false;  // "auto"
  std::optional<std::string> obs_version;
  std::optional<std::string> websocket_version;
  std::optional<std::string> scene;
  bool operator==(const ObsLinkView&) const = default;
};
CORVALITH_JSON_RECORD(ObsLinkView);

struct ObsDetection {
  bool found = false;
  std::optional<std::uint16_t> port;
  bool has_password = false;
  bool server_enabled = false;
  bool in_use = false;
  std::optional<std::string> reason;
  bool operator==(const ObsDetection&) const = default;
};
CORVALITH_JSON_RECORD(ObsDetection);

inline constexpr std::string_view kObsSettingsMissing =
    "OBS's settings aren't on this computer. Is OBS 28 or newer installed here?";

[[nodiscard]] async::Task<EngineResult<ObsLinkView>> obs_link_status(EngineRef engine,
                                                                    std::chrono::milliseconds open_limit =
                                                                        std::chrono::milliseconds(4000));
[[nodiscard]] async::Task<EngineResult<ObsDetection>> detect_obs_settings(
    EngineRef engine, std::vector<std::filesystem::path> candidates);

}  // namespace corvalith::engine
