// The streaming platforms a value belongs to, in their fixed order; lists
// and maps keyed by platform follow it.
#pragma once

#include <cstdint>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class Platform : std::uint8_t { Twitch, Youtube, Kick, Facebook, Tips, Corvalith };
CORVALITH_JSON_ENUM(Platform);

}  // namespace corvalith::core
