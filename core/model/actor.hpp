// Who did something in an audience event: the chatter, follower, subscriber,
// gifter, raider or the target of a ban, with their badges and role bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// The bits of `Actor::roles`. Bits a platform does not report stay clear;
// the bits above FIRST_TIME have no name and are kept as read.
namespace role {
inline constexpr std::uint16_t BROADCASTER = 0x001;
inline constexpr std::uint16_t MODERATOR = 0x002;
inline constexpr std::uint16_t VIP = 0x004;
inline constexpr std::uint16_t SUBSCRIBER = 0x008;  // founders carry it too
inline constexpr std::uint16_t MEMBER = 0x010;
inline constexpr std::uint16_t FOUNDER = 0x020;
inline constexpr std::uint16_t STAFF = 0x040;     // also administrators and global moderators
inline constexpr std::uint16_t VERIFIED = 0x080;  // verified or partnered
inline constexpr std::uint16_t BOT = 0x100;
inline constexpr std::uint16_t FIRST_TIME = 0x200;
}  // namespace role

struct Badge {
  std::string set;      // the badge family: "subscriber", "moderator", ...
  std::string version;  // within the family
  std::optional<std::string> title;
  std::optional<std::string> image_url;
  bool operator==(const Badge&) const = default;
};
CORVALITH_JSON_RECORD(Badge);

struct Actor {
  Platform platform = Platform::Twitch;
  std::optional<std::string> id;     // the platform's user id
  std::optional<std::string> login;  // handle
  std::string display_name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> color;  // name colour as the platform gives it
  std::uint16_t roles = 0;           // bits of `role`
  std::vector<Badge> badges;
  bool anonymous = false;  // an anonymous gift or tip
  bool operator==(const Actor&) const = default;
};
CORVALITH_JSON_RECORD(Actor);

// An actor known only by name: the login is the name lower-cased, nothing
// else is known.
Actor actor_with_name(Platform platform, std::string_view name);
// "Anonymous", for gifts and tips whose giver is hidden.
Actor anonymous_actor(Platform platform);

inline bool has_role(const Actor& a, std::uint16_t bits) { return (a.roles & bits) != 0; }

}  // namespace corvalith::core
