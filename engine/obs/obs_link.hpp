// The engine's link to an external OBS Studio: where to connect (the saved
// address and keychain password, or in automatic mode the port and password
// OBS keeps in its own settings file), the one link task that connects,
// checks the connection every few seconds and reconnects after a failure,
// and the link's status, the "obs" entry of the connector statuses that the
// page gets in the live "status" frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/settings/obs_settings.hpp"
#include "obs/client/obs_error.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kObsPasswordEntry = "obs-password";
inline constexpr std::string_view kObsServerOff =
    "OBS's WebSocket server is switched off. In OBS open Tools, WebSocket Server Settings and tick Enable WebSocket "
    "server.";
inline constexpr std::string_view kObsNotFound =
    "OBS wasn't found on this computer. Open OBS here, or enter its address below.";

struct ObsTarget {
  std::string host;
  std::uint16_t port = kObsDefaultPort;
  std::optional<std::string> password;
  bool automatic = false;  // worked out from OBS's own settings (or they were looked for)
  bool server_off = false;
  bool not_found = false;
  bool operator==(const ObsTarget&) const = default;
};

struct ObsStatusWords {
  std::string state;  // "connected", "disconnected" or "off"
  std::optional<std::string> detail;
  bool operator==(const ObsStatusWords&) const = default;
};

// Automatic while `manual` is false, or unset with the default address.
[[nodiscard]] bool obs_settings_automatic(const ObsSettings& settings);

void set_obs_config_candidates(const Engine& engine, std::vector<std::filesystem::path> candidates);
[[nodiscard]] std::vector<std::filesystem::path> obs_config_candidates(const Engine& engine);

[[nodiscard]] async::Task<EngineResult<ObsSettings>> read_obs_settings(const Engine& engine);
[[nodiscard]] async::Task<EngineResult<std::optional<std::string>>> load_obs_password(const Engine& engine);
[[nodiscard]] async::Task<EngineResult<ObsTarget>> connect_obs(const Engine& engine);

[[nodiscard]] ObsStatusWords obs_failure_status(const ObsTarget& target, const obs::ObsError& error);
// Publishes every connector's entry when the "obs" entry changed.
void set_obs_status(const Engine& engine, std::string state, std::optional<std::string> detail);

// How long the link waits between passes; the tests shorten them.
struct ObsLinkTimings {
  std::chrono::milliseconds connected_check{5000};
  std::chrono::milliseconds retry{3000};
  std::chrono::milliseconds open_limit{4000};
};

// Never returns; ended with the engine's tasks.
[[nodiscard]] async::Task<void> run_obs_link(EngineRef engine, ObsLinkTimings timings = {});
// Start-up: stores the candidates, then starts the one link task.
void start_obs_link(EngineRef engine, std::vector<std::filesystem::path> candidates, ObsLinkTimings timings = {});

}  // namespace corvalith::engine
