/*
 * Tests the splitter on a table of texts and limits, then the sentences shown to users for
 * connector errors. The two tests share nothing.
 */
#include "core/chat/chat_split.hpp"

#include <gtest/gtest.h>

#include "core/model/connector_error.hpp"

namespace corvalith::core {
namespace {

using Texts = std::vector<std::string>;

TEST(ChatSplit, WordsAndLimits) {
  struct Case {
    std::string_view text;
    std::size_t limit;
    Texts want;
  };
  // The space between words counts: "hi you" has 6 characters, and adding "there" would make 12,
  // over the limit of 10. A run of mixed white space, the no-break space included, becomes one
  // space, and blank text gives no messages at all.
  const Case cases[] = {
      {"hello world again", 10, {"hello", "world", "again"}},
      {"hi you there", 10, {"hi you", "there"}},
      {"aaaaaaaaaaaaaaaaaaaaaaaaa", 10, {"aaaaaaaaaa", "aaaaaaaaaa", "aaaaa"}},
      {"hi aaaaaaaaaaaa", 10, {"hi", "aaaaaaaaaa", "aa"}},
      {"aaaaaaaaaaaab c", 10, {"aaaaaaaaaa", "aab c"}},
      {"a  \n b\t\u00a0c", 10, {"a b c"}},
      {"ab c", 0, {"a", "b", "c"}},
      {"", 10, {}},
      {" \n\t ", 10, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_chat_text(c.text, c.limit), c.want) << c.text;
  std::string wide;
  // 200 of these are 600 bytes yet fit one message, which shows that the limit counts characters;
  // one more character needs a second message.
  for (int i = 0; i < 200; ++i) wide += "\u0905";  // three bytes each
  EXPECT_EQ(split_chat_text(wide, 200).size(), 1u);
  EXPECT_EQ(split_chat_text(wide + "\u0905", 200).size(), 2u);
}

// Each kind of error carries its platform, and some add a wait in seconds or a detail that ends
// the sentence.
TEST(ConnectorError, Texts) {
  EXPECT_EQ(connector_error_text(ConnectorError::RateLimited{Platform::Twitch, 30}),
            "Twitch asked us to slow down; try again in 30 s");
  EXPECT_EQ(connector_error_text(ConnectorError::Unreachable{Platform::Youtube, "timed out"}),
            "couldn't reach YouTube: timed out");
  EXPECT_EQ(connector_error_text(ConnectorError::NotSupported{Platform::Kick, "delete a message"}),
            "Kick doesn't let apps delete a message");
  EXPECT_EQ(connector_error_text(ConnectorError::NotConnected{Platform::Facebook}), "Facebook isn't connected");
  EXPECT_EQ(connector_error_text(ConnectorError::SignInNeeded{Platform::Tips}), "Tips needs you to sign in again");
  EXPECT_EQ(connector_error_text(ConnectorError::MissingPermission{Platform::Twitch, "moderator:read:chatters"}),
            "Twitch is missing permission: moderator:read:chatters");
  EXPECT_EQ(connector_error_text(ConnectorError::Refused{Platform::Corvalith, "no"}), "Corvalith refused: no");
}

}  // namespace
}  // namespace corvalith::core
