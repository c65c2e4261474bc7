// The obs-websocket compatible server's state as the page sees it: whether a
// password is set, never the password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::engine {

struct RemoteControlStatus {
  bool enabled = false;
  std::uint16_t port = 0;
  bool lan = false;
  bool has_password = false;
  std::uint64_t clients = 0;
  bool listening = false;
  std::optional<std::string> error;  // why it isn't listening
  bool operator==(const RemoteControlStatus&) const = default;
};
CORVALITH_JSON_RECORD(RemoteControlStatus);

// Every member is written, members in byte order.
[[nodiscard]] json::Value remote_control_status_to_json(const RemoteControlStatus& status);

}  // namespace corvalith::engine
