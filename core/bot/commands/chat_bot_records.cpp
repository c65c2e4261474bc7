/*
 * Sets the JSON form of stored commands and timers: key names, their order, and which fields a
 * stored text may lack. Changing a key here affects records already in the tables.
 */
#include "core/bot/commands/chat_bot_records.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

// A text without id, aliases or platforms still reads, and a missing platforms list stays empty,
// which means all platforms. The key "access" is read into roles as well, so texts that use that
// name keep their role limit.
CORVALITH_JSON_RECORD_FORM(Command, "Command",
                           json::field("id", &Command::id, json::kDefault),
                           json::field("name", &Command::name),
                           json::field("aliases", &Command::aliases, json::kDefault),
                           json::field("response", &Command::response),
                           json::field_also_read_as("roles", "access", &Command::roles),
                           json::field("cooldown_s", &Command::cooldown_s),
                           json::field("user_cooldown_s", &Command::user_cooldown_s),
                           json::field("platforms", &Command::platforms, json::kDefault),
                           json::field("enabled", &Command::enabled))

CORVALITH_JSON_RECORD_FORM(Timer, "Timer",
                           json::field("id", &Timer::id, json::kDefault),
                           json::field("name", &Timer::name),
                           json::field("message", &Timer::message),
                           json::field("every_min", &Timer::every_min),
                           json::field("min_chat_lines", &Timer::min_chat_lines),
                           json::field("platforms", &Timer::platforms, json::kDefault),
                           json::field("enabled", &Timer::enabled))

}  // namespace corvalith::core
