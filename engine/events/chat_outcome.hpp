// What the chat handling tells the rest of the event pipeline about one chat
// message: whether its follow-ups run, and how the chatter is greeted.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace corvalith::engine {

namespace chat_outcome {
struct Continue {};  // the follow-ups run
struct Consumed {};  // moderation removed the message
struct Held {
  std::string reason;
};
}  // namespace chat_outcome

using ChatOutcome = std::variant<chat_outcome::Continue, chat_outcome::Consumed, chat_outcome::Held>;

namespace chatter_greeting {
struct First {};
struct Returning {
  std::uint32_t days = 0;
};
}  // namespace chatter_greeting

// None when the chatter is not greeted.
using ChatterGreeting = std::variant<chatter_greeting::First, chatter_greeting::Returning>;

}  // namespace corvalith::engine
