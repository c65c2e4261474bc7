// The streaming platforms a value belongs to, in their fixed order; lists
// and maps keyed by platform follow it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class Platform : std::uint8_t { Twitch, Youtube, Kick, Facebook, Tips, Corvalith };
CORVALITH_JSON_ENUM(Platform);

// "Twitch", "YouTube", "Kick", "Facebook", "Tips", "Corvalith".
[[nodiscard]] std::string_view platform_label(Platform p) noexcept;
// "twitch", "youtube", ...: the name used in keys, ids and every stored
// `platform` column, the platform's JSON name. A value outside the enumeration
// has the empty name, which no reader takes for a platform.
[[nodiscard]] std::string_view platform_name(Platform p) noexcept;

}  // namespace corvalith::core
