/*
 * Pins the chat text helpers and the number wording by comparing their results with exact strings,
 * so a change of wording, punctuation or limit fails here. Where cases stand in a table, one loop
 * walks it and prints the input of a failing row. The webhook cases build their addresses from one
 * valid id and token, and the connection case calls the same function repeatedly with one shared
 * position.
 */
#include <gtest/gtest.h>

#include "core/chat_text.hpp"
#include "core/number_words.hpp"

namespace corvalith::core {
namespace {

// A control character at an edge disappears altogether: "\x01hi\x7F" becomes " hi " and is then
// trimmed to "hi". Dropping a prefix repeats until neither "." nor "/" leads, so ". / .me dances"
// loses three marks and "./" leaves an empty text.
TEST(ChatText, SanitizeForChat) {
  struct Case { std::string_view in; std::string_view want; };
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

TEST(ChatText, KnownBots) {
  EXPECT_TRUE(is_known_bot_name("Nightbot"));
  EXPECT_TRUE(is_known_bot_name("  @@StreamElements "));
  EXPECT_FALSE(is_known_bot_name("nightbot2"));
  EXPECT_FALSE(is_known_bot_name(""));
}

TEST(ChatText, DiscordWebhook) {
  const std::string id = "123456789012345678";
  const std::string token = "abcDEF_ghi-jklmnopqrstu";
  EXPECT_EQ(check_discord_webhook_url(" https://Discord.com/api/webhooks/" + id + "/" + token + "/ "),
            "https://discord.com/api/webhooks/" + id + "/" + token);
  EXPECT_EQ(check_discord_webhook_url("https://discordapp.com/api/v10/webhooks/" + id + "/" + token),
            "https://discordapp.com/api/v10/webhooks/" + id + "/" + token);
  // Each row departs from an accepted address in one respect: a 14-digit id, a 19-character token,
  // a dot in the token, plain http, another host, a version without digits, a query, and no path
  // at all. They must all give the same text.
  const std::string refused[] = {
      "https://discord.com/api/webhooks/" + id.substr(0, 14) + "/" + token,
      "https://discord.com/api/webhooks/" + id + "/" + token.substr(0, 19),
      "https://discord.com/api/webhooks/" + id + "/abc.defghijklmnopqrstuv",
      "http://discord.com/api/webhooks/" + id + "/" + token,
      "https://evil.example/api/webhooks/" + id + "/" + token,
      "https://discord.com/api/vx/webhooks/" + id + "/" + token,
      "https://discord.com/api/webhooks/" + id + "/" + token + "?wait=true",
      "https://discord.com",
  };
  for (const auto& url : refused) {
    auto r = check_discord_webhook_url(url);
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.error(),
              "webhook_url: paste the webhook URL from Discord (Server Settings, Integrations, Webhooks, Copy Webhook "
              "URL). It starts with https://discord.com/api/webhooks/.");
  }
  EXPECT_EQ(discord_webhook_label("https://discord.com/api/webhooks/" + id + "/" + token + "/"),
            "discord.com webhook \u20265678");
  EXPECT_EQ(discord_webhook_label("https://discordapp.com/api/webhooks/12/" + token), "discordapp.com webhook \u202612");
}

TEST(ChatText, ConnectionProblems) {
  const ConnectorHealth entries[] = {
      {Platform::Twitch, "connected", std::nullopt},
      {Platform::Youtube, "error", std::string("quota exceeded")},
      {Platform::Kick, "reconnecting", std::nullopt},
      {Platform::Facebook, "idle", std::nullopt},
  };
  std::size_t at = 0;
  EXPECT_EQ(first_connection_problem(entries, at), "YouTube (error: quota exceeded)");
  EXPECT_EQ(first_connection_problem(entries, at), "Kick (reconnecting)");
  EXPECT_EQ(first_connection_problem(entries, at), std::nullopt);
}

TEST(NumberWords, Thousands) {
  EXPECT_EQ(format_thousands_unsigned(0), "0");
  EXPECT_EQ(format_thousands_unsigned(999), "999");
  EXPECT_EQ(format_thousands_unsigned(1000), "1,000");
  EXPECT_EQ(format_thousands_unsigned(100000), "100,000");
  EXPECT_EQ(format_thousands_unsigned(18446744073709551615ull), "18,446,744,073,709,551,615");
  EXPECT_EQ(format_thousands(1234567), "1,234,567");
  EXPECT_EQ(format_thousands(-1000), "-1,000");
  // The magnitude is one more than a signed 64-bit integer can hold, so plain negation would
  // overflow.
  EXPECT_EQ(format_thousands(INT64_MIN), "-9,223,372,036,854,775,808");
}

TEST(NumberWords, CountsAndDurations) {
  EXPECT_EQ(format_count_noun(1, " points "), "1 point");
  EXPECT_EQ(format_count_noun(1, "boss"), "1 boss");
  EXPECT_EQ(format_count_noun(1, "s"), "1 s");
  EXPECT_EQ(format_count_noun(2500, "points"), "2,500 points");
  EXPECT_EQ(format_count_words(1, "sub", "subs"), "1 sub");
  EXPECT_EQ(format_count_words(0, "sub", "subs"), "0 subs");
  struct Case { std::int64_t ms; std::string_view want; };
  constexpr std::int64_t kMin = 60'000, kHour = 60 * kMin, kDay = 24 * kHour;
  // At most two units appear, and the second must be the next smaller one: 400 days are 365 + 30 +
  // 5, and the 5 days are dropped; 394 days leave 29, too few for a month, so only the year stays.
  const Case kCases[] = {
      {-5, "less than a minute"},
      {59'999, "less than a minute"},
      {60'000, "1 minute"},
      {90 * kMin, "1 hour, 30 minutes"},
      {2 * kHour, "2 hours"},
      {kDay + kHour, "1 day, 1 hour"},
      {30 * kDay, "1 month"},
      {41 * kDay, "1 month, 11 days"},
      {365 * kDay, "1 year"},
      {400 * kDay, "1 year, 1 month"},
      {394 * kDay, "1 year"},
  };
  for (const auto& c : kCases) EXPECT_EQ(format_duration_words(c.ms), c.want) << c.ms;
}

}  // namespace
}  // namespace corvalith::core
