// One platform connection as the support report lists it: the platform, the
// state word the connector map keeps for it and an optional detail.
#pragma once

#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "core/platform.hpp"

namespace corvalith::core {

// Written with every member, `detail` as null when there is none.
struct ConnectorHealth {
  Platform platform = Platform::Twitch;
  std::string state;  // "connected", "error", "reconnecting", ...
  std::optional<std::string> detail;
  bool operator==(const ConnectorHealth&) const = default;
};
CORVALITH_JSON_RECORD(ConnectorHealth);

}  // namespace corvalith::core
