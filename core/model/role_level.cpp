/*
 * Maps RoleLevel to and from JSON text, reading more spellings than it writes, and tests a mask of
 * role bits against a level.
 */
#include "core/model/role_level.hpp"

#include "base/json/form.hpp"
#include "core/model/actor.hpp"

namespace corvalith::core {

const json::EnumForm<RoleLevel>& json_enum(const RoleLevel*) {
  static constexpr std::string_view wire[] = {"everyone", "subs", "vips", "mods"};
  static constexpr std::string_view accepted[] = {"everyone", "subs", "vips",      "mods",       "subscriber",
                                                  "subscribers", "vip", "mod", "moderator", "moderators"};
  // Runs in step with `accepted`: entry 8, "moderator", has the value 3, which is Mods. A new
  // spelling needs an entry in both arrays.
  static constexpr int values[] = {0, 1, 2, 3, 1, 1, 2, 3, 3, 3};
  static const json::EnumForm<RoleLevel> form{wire, accepted, values};
  return form;
}

bool meets_role_level(std::uint16_t roles, RoleLevel level) noexcept {
  if (roles & role::BROADCASTER) return true;
  switch (level) {
    case RoleLevel::Everyone: return true;
    case RoleLevel::Subs: return roles & (role::MODERATOR | role::VIP | role::SUBSCRIBER | role::MEMBER);
    case RoleLevel::Vips: return roles & (role::MODERATOR | role::VIP);
    case RoleLevel::Mods: return roles & role::MODERATOR;
  }
  // Reached only by a level outside the enumeration, which admits the broadcaster alone.
  return false;
}

}  // namespace corvalith::core
