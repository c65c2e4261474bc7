/*
 * Ties the fields of DiscordConfig to their JSON names; template_text is stored as "template", a
 * reserved word in C++.
 */
#include "core/bot/discord/discord_config.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(DiscordConfig, "DiscordConfig", json::kAllDefault,
                           json::field("enabled", &DiscordConfig::enabled),
                           json::field("template", &DiscordConfig::template_text),
                           json::field("mention_everyone", &DiscordConfig::mention_everyone))

}  // namespace corvalith::core
