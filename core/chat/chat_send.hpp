// What the bot may send to chat: platform commands stripped, control
// characters out, at most 500 characters; and the other chat bots we know by name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalith::core {

inline constexpr std::size_t kChatTextMaxChars = 500;

// Control characters become spaces, the text is trimmed, leading "." and
// "/" (platform commands) are dropped with the white space after each, and
// at most 500 characters stay.
std::string sanitize_chat_text(std::string_view text);

bool is_known_bot_name(std::string_view name);

}  // namespace corvalith::core
