// The first values of the chat and audience features' settings documents:
// what a fresh installation starts from, what a missing or unreadable
// document is read as, and what a form resets to. Each call is a new value.
#pragma once

#include <string>

#include "core/bot/commands/bot_modules.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/bot/discord/discord_config.hpp"
#include "core/alerts/choice/duplicate_window.hpp"
#include "core/audience/loyalty.hpp"
#include "core/moments/moments_config.hpp"
#include "core/speech/tts_settings.hpp"
#include "core/bot/replies/welcome.hpp"

namespace corvalith::core {

DiscordConfig default_live_announcement();
LoyaltyConfig default_loyalty_config();
MomentsConfig default_moments_config();
WelcomeConfig default_welcome_config();
ShoutoutConfig default_shoutout_config();
FilterConfig default_filter_config();
std::string default_counter_reply();
// Remembers keys for 15 minutes, at most 50,000 of them.
DuplicateWindow new_windowed_key_set();

}  // namespace corvalith::core
