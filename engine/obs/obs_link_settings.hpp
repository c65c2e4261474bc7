// Changing where the link to OBS goes: saving an address, port and password
// typed by hand (the password to the keychain, never to the settings), and
// going back to following OBS's own settings file. Both run under the
// engine's state lock and wake the link task once the lock is released, so a
// slow OBS never holds other settings changes back.
#pragma once

#include <cstdint>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/settings/obs_settings.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kObsPasswordMaxChars = 256;
inline constexpr std::size_t kObsHostMaxBytes = 253;
inline constexpr std::string_view kObsPasswordTooLong = "That password is too long.";
inline constexpr std::string_view kObsBadHost = "Enter OBS's address, like 127.0.0.1 or my-pc.local.";
inline constexpr std::string_view kObsBadPort = "The port must be 1 to 65535 (OBS uses 4455).";
inline constexpr std::string_view kObsSettingsNotFound = "OBS's settings weren't found.";

// What a save does with the keychain's password.
enum class ObsPasswordChange : std::uint8_t { Keep, Remove, Replace };

struct ObsLinkChange {
  std::string host;
  std::uint16_t port = kObsDefaultPort;
  ObsPasswordChange password = ObsPasswordChange::Keep;
  std::string new_password;  // with Replace; may be empty
};

// The change with its host trimmed, or the first refusal in the order
// password, host, port (400 "invalid").
[[nodiscard]] EngineResult<ObsLinkChange> check_obs_link_change(ObsLinkChange change);

// Saves a checked change as the manual target. Saving exactly what automatic
// mode found (no password given) stores nothing and stays automatic.
[[nodiscard]] async::Task<EngineResult<void>> save_obs_link(EngineRef engine, ObsLinkChange change);

// Back to automatic mode: refused (422 "unavailable", nothing changed) when
// OBS's settings file can't be found or read.
[[nodiscard]] async::Task<EngineResult<void>> follow_obs_own_settings(EngineRef engine);

}  // namespace corvalith::engine
