// The state of one platform connector, as a connector event reports it. Its
// tag is "state", so it can share one object with the event kind's "type".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"

namespace corvalith::core {

namespace connector_status {

struct Connected {
  bool operator==(const Connected&) const = default;
};
// The link was lost and the connector is trying again.
struct Reconnecting {
  std::uint32_t attempt = 0;
  bool operator==(const Reconnecting&) const = default;
};
CORVALITH_JSON_RECORD(Reconnecting);
struct Disconnected {
  std::string reason;
  bool operator==(const Disconnected&) const = default;
};
CORVALITH_JSON_RECORD(Disconnected);
// The platform refused the saved sign-in.
struct SignInNeeded {
  bool operator==(const SignInNeeded&) const = default;
};
// Signed in without some permissions; the platform's scope names.
struct ScopesMissing {
  std::vector<std::string> scopes;
  bool operator==(const ScopesMissing&) const = default;
};
CORVALITH_JSON_RECORD(ScopesMissing);

}  // namespace connector_status

struct ConnectorStatus : std::variant<connector_status::Connected, connector_status::Reconnecting,
                                      connector_status::Disconnected, connector_status::SignInNeeded,
                                      connector_status::ScopesMissing> {
  using variant::variant;
  using Connected = connector_status::Connected;
  using Reconnecting = connector_status::Reconnecting;
  using Disconnected = connector_status::Disconnected;
  using SignInNeeded = connector_status::SignInNeeded;
  using ScopesMissing = connector_status::ScopesMissing;
};
CORVALITH_JSON_UNION(ConnectorStatus);

// "connected", "reconnecting", ...: the value of "state".
std::string_view connector_state_name(const ConnectorStatus& s);

}  // namespace corvalith::core
