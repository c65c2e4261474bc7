/*
 * Runs both functions on small tables of input, including empty text and a name that merely begins
 * like a bot's.
 */
#include "core/chat/chat_send.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(ChatSend, Sanitize) {
  struct Case { std::string_view in; std::string_view want; };
  // Control characters at the ends turn into spaces and are then trimmed, so "hi" comes out bare.
  const Case kCases[] = {
      {"/ban someone", "ban someone"},
      {". / .me dances", "me dances"},
      {"   /timeout x", "timeout x"},
      {"a\tb\nc", "a b c"},
      {"\x01hi\x7F", "hi"},
      {"  hello  ", "hello"},
      {"", ""},
      {"./", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(sanitize_chat_text(c.in), c.want) << c.in;
  EXPECT_EQ(sanitize_chat_text(std::string(600, 'x')), std::string(500, 'x'));
}

TEST(ChatSend, KnownBots) {
  EXPECT_TRUE(is_known_bot_name("Nightbot"));
  // Outer spaces, repeated @ signs and case do not matter.
  EXPECT_TRUE(is_known_bot_name("  @@StreamElements "));
  EXPECT_FALSE(is_known_bot_name("nightbot2"));
  EXPECT_FALSE(is_known_bot_name(""));
}

}  // namespace
}  // namespace corvalith::core
