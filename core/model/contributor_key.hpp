// The key under which one supporter is counted once across tallies and
// combo trains: by the platform's user id when there is one, else by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/model/actor.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// "twitch:12345", or "twitch:name:äbc" without an id (an empty id counts as none).
std::string contributor_key(Platform platform, std::optional<std::string_view> user_id, std::string_view name);

// The key of an event's actor on the event's platform.
std::string contributor_key(Platform platform, const Actor& actor);

}  // namespace corvalith::core
