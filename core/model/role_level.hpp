// Who may use a chat command or trigger an auto-reply. Written "everyone",
// "subs", "vips" or "mods"; also read from "subscriber", "subscribers",
// "vip", "mod", "moderator" and "moderators".
#pragma once

#include <cstdint>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class RoleLevel : std::uint8_t { Everyone, Subs, Vips, Mods };
CORVALITH_JSON_ENUM(RoleLevel);

// The broadcaster meets every level; subs are met by moderators, VIPs,
// subscribers and members, vips by moderators and VIPs, mods by moderators.
bool meets_role_level(std::uint16_t roles, RoleLevel level) noexcept;

}  // namespace corvalith::core
