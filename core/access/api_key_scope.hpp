// What an API key of the local server may do; the order is also the sort
// order of a key's scope list.
#pragma once

#include <cstdint>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class ApiKeyScope : std::uint8_t { ReadOnly, Chat, Alerts, StudioControl, GoLive, Settings };
CORVALITH_JSON_ENUM(ApiKeyScope);

}  // namespace corvalith::core
