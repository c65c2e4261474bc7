// The chat bot's stored records: custom commands and timers, each kept as
// one JSON text in its table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"
#include "core/model/role_level.hpp"

namespace corvalith::core {

struct Command {
  std::string id;    // the cooldowns are keyed by it
  std::string name;  // the command word with its "!", as "!discord"
  std::vector<std::string> aliases;
  std::string response;  // reply template
  RoleLevel roles = RoleLevel::Everyone;
  std::uint32_t cooldown_s = 0;       // between two uses by anyone
  std::uint32_t user_cooldown_s = 0;  // between two uses by one person
  std::vector<Platform> platforms;    // empty: all
  bool enabled = false;
  bool operator==(const Command&) const = default;
};
CORVALITH_JSON_RECORD(Command);

struct Timer {
  std::string id;
  std::string name;
  std::string message;  // template posted to chat
  std::uint32_t every_min = 0;
  std::uint32_t min_chat_lines = 0;  // since the last post
  std::vector<Platform> platforms;
  bool enabled = false;
  bool operator==(const Timer&) const = default;
};
CORVALITH_JSON_RECORD(Timer);

}  // namespace corvalith::core
