// One platform connection as the support report lists it: the platform, the
// state word the connector map keeps for it and an optional detail.
#pragma once

#include <optional>
#include <string>
#include <cstddef>
#include <span>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// Written with every member, `detail` as null when there is none.
struct ConnectorHealth {
  Platform platform = Platform::Twitch;
  std::string state;  // "connected", "error", "reconnecting", ...
  std::optional<std::string> detail;
  bool operator==(const ConnectorHealth&) const = default;
};
CORVALITH_JSON_RECORD(ConnectorHealth);

// From entry `position` on, the text of the first connection in trouble,
// "Twitch (error: token expired)"; `position` moves past it, so calling
// again gives the next one.
std::optional<std::string> first_connection_problem(std::span<const ConnectorHealth> entries, std::size_t& position);

}  // namespace corvalith::core
