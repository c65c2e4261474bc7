// The starter chat commands the bot offers when it is set up; the route adds
// those whose names the streamer's own commands do not take yet.
#pragma once

#include <vector>

#include "core/bot/commands/chat_bot_records.hpp"

namespace corvalith::core {

// "!socials" (off until the streamer fills it in), "!lurk", "!uptime", "!so".
std::vector<Command> starter_commands();

}  // namespace corvalith::core
