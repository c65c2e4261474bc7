// Reading and changing the obs-websocket server's settings: the "obsws"
// document (on, port, whole network) with the salt and secret kept beside it in
// the secret store. The server reads them afresh at every start of its
// listener; the remote-control routes change them and then restart it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "engine/error.hpp"
#include "engine/obsws/obsws_credentials.hpp"
#include "engine/settings/obs_settings.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::uint16_t kObswsLowestPort = 1024;

struct ObswsServerSettings {
  ObswsSettings doc;
  ObswsCredentials credentials;  // empty secret: no password made yet
};

// The body of a settings change: an absent member keeps the stored value.
struct ObswsPatch {
  std::optional<bool> enabled;
  std::optional<std::uint16_t> port;
  std::optional<bool> lan;
  bool operator==(const ObswsPatch&) const = default;
};
CORVALITH_JSON_RECORD(ObswsPatch);

// Never fails: a document or entry that is missing or can't be read counts as
// the defaults, so the server stays off.
[[nodiscard]] async::Task<ObswsServerSettings> load_obsws_server_settings(const Engine& engine);

// Saves the patched settings; switching on without a password makes one,
// which is answered (the only time it is ever seen).
[[nodiscard]] async::Task<EngineResult<std::optional<std::string>>> update_obsws_settings(const Engine& engine,
                                                                                        ObswsPatch patch);
// A new password (salt and secret with it); the old one stops working.
[[nodiscard]] async::Task<EngineResult<std::string>> rotate_obsws_password(const Engine& engine);

}  // namespace corvalith::engine
