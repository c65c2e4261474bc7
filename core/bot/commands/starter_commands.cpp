/*
 * Builds the fixed list of starter commands, with their replies, cooldowns and roles. Each call
 * returns fresh records that the caller may change.
 */
#include "core/bot/commands/starter_commands.hpp"

namespace corvalith::core {

namespace {

Command starter(std::string name, std::string response, std::uint32_t cooldown_s, std::uint32_t user_cooldown_s,
                bool enabled, RoleLevel roles) {
  // The id and aliases are not set here and keep the defaults of Command.
  Command c;
  c.name = std::move(name);
  c.response = std::move(response);
  c.cooldown_s = cooldown_s;
  c.user_cooldown_s = user_cooldown_s;
  c.enabled = enabled;
  c.roles = roles;
  return c;
}

}  // namespace

std::vector<Command> starter_commands() {
  // The two numbers are the shared cooldown and the per-user one, in seconds: !lurk has only the
  // latter, 300.
  return {
      starter("!socials", "Find me everywhere: add your links to this reply in Corvalith (Bot, !socials).", 30, 0, false,
              RoleLevel::Everyone),
      starter("!lurk", "{user} is lurking. Thanks for hanging out!", 0, 300, true, RoleLevel::Everyone),
      starter("!uptime", "{uptime_text}", 10, 0, true, RoleLevel::Everyone),
      starter("!so", "Go show {target} some love and give them a follow! {target_game_note}", 5, 0, true, RoleLevel::Mods),
  };
}

}  // namespace corvalith::core
