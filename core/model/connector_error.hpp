// The error of one platform operation, as the routes, the event pipeline,
// the show sequence and the stream-info push show it: one line naming the
// platform ("Twitch asked us to slow down; try again in 30 s").
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/model/platform.hpp"

namespace corvalith::core {

namespace connector_error {
struct NotConnected {
  Platform platform = Platform::Twitch;
};
struct NotSupported {
  Platform platform = Platform::Twitch;
  std::string what;  // a verb phrase: "delete a message"
};
struct RateLimited {
  Platform platform = Platform::Twitch;
  std::uint64_t seconds = 0;
};
struct SignInNeeded {
  Platform platform = Platform::Twitch;
};
struct MissingPermission {
  Platform platform = Platform::Twitch;
  std::string scope;
};
struct Refused {
  Platform platform = Platform::Twitch;
  std::string message;
};
struct Unreachable {
  Platform platform = Platform::Twitch;
  std::string error;
};
}  // namespace connector_error

struct ConnectorError
    : std::variant<connector_error::NotConnected, connector_error::NotSupported, connector_error::RateLimited,
                   connector_error::SignInNeeded, connector_error::MissingPermission, connector_error::Refused,
                   connector_error::Unreachable> {
  using variant::variant;
  using NotConnected = connector_error::NotConnected;
  using NotSupported = connector_error::NotSupported;
  using RateLimited = connector_error::RateLimited;
  using SignInNeeded = connector_error::SignInNeeded;
  using MissingPermission = connector_error::MissingPermission;
  using Refused = connector_error::Refused;
  using Unreachable = connector_error::Unreachable;
};

Platform connector_error_platform(const ConnectorError& e);
std::string connector_error_text(const ConnectorError& e);

}  // namespace corvalith::core
