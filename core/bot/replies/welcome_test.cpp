/*
 * Checks the welcome settings and greeting, and along with them the Discord message template and
 * the pinning of chat messages. The checks go through problem_text, so each expectation is either
 * no problem or the exact sentence a user would read. The render tests cover filled-in values as
 * well as templates that do not parse.
 */
#include "core/bot/replies/welcome.hpp"

#include <gtest/gtest.h>

#include "base/testing/problem_text.hpp"
#include "core/bot/discord/discord.hpp"
#include "core/chat/pinned_message.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

TEST(Welcome, CheckAndRender) {
  // The defaults are valid, so a case can break one setting at a time.
  auto with = [](std::string t, std::uint32_t days = 30) {
    WelcomeConfig c;
    c.template_text = std::move(t);
    c.returning_days = days;
    return c;
  };
  const std::string kLength = "template: write a welcome of 1 to 300 characters.";
  const std::string kDays = "returning_days: must be between 7 and 365 days.";
  // 300 letters pass even with spaces around them, because the outer spaces are not counted, while
  // three spaces alone count as an empty text. Both ends of the 7 to 365 day range are allowed.
  const std::pair<WelcomeConfig, std::optional<std::string>> cases[] = {
      {with("  " + std::string(300, 'w') + "  "), std::nullopt},
      {with(std::string(301, 'w')), kLength},
      {with("   "), kLength},
      {with("Hi {user|loud}"),
       "template: 'loud' isn't a known filter (use upper, lower, title, truncate:N or default:text)."},
      {with("Hi", 6), kDays},
      {with("Hi", 366), kDays},
      {with("Hi", 7), std::nullopt},
      {with("Hi", 365), std::nullopt},
      {with("Hi", 400), kDays},
  };
  for (const auto& [c, want] : cases) EXPECT_EQ(problem_text(validate_welcome_config(c)), want) << c.template_text;
  EXPECT_EQ(render_welcome_text("Welcome {name} from {platform}! ({user})", "Ana", "Twitch"),
            "Welcome Ana from Twitch! (Ana)");
  // An unclosed brace gives an empty greeting, not the raw template.
  EXPECT_EQ(render_welcome_text("Welcome {name", "Ana", "Twitch"), "");
}

TEST(Discord, CheckAndRender) {
  EXPECT_EQ(problem_text(validate_discord_template(std::string(1500, 'd'))), std::nullopt);
  EXPECT_EQ(problem_text(validate_discord_template(std::string(1501, 'd'))), "template: write a message of 1 to 1,500 characters.");
  // Positions count from zero: "Live " takes 0 to 4, so the brace is at 5.
  EXPECT_EQ(problem_text(validate_discord_template("Live {name")), "template: a '{' at character 5 is never closed.");
  // The template limit does not bound the result, since values can be longer: 2,500 characters are
  // cut to 2,000, and a value of spaces alone renders as nothing.
  TemplateValues v = {{"long", std::string(2500, 'x')}, {"blank", "   "}};
  EXPECT_EQ(render_discord_text("{long}", v).size(), 2000u);
  EXPECT_EQ(render_discord_text("{blank}", v), "");
  EXPECT_EQ(render_discord_text("broken {", v), "");
}

TEST(PinnedMessage, OnlyChat) {
  // An event that is not a chat message yields no pin.
  Event follow;
  follow.kind = EventKind::Follow{};
  EXPECT_FALSE(pin_chat_message("p1", follow, 10, std::nullopt));

  Event chat;
  chat.id = "e1";
  chat.source_id = "m1";
  chat.platform = Platform::Kick;
  EventKind::ChatMessage m;
  m.actor.display_name = "Ana";
  m.content.text = "hi Kappa";
  // Text and fragments are both filled in, so the comparison of the whole content below covers the
  // two.
  m.content.fragments = {Fragment::Text{"hi "}, Fragment::Emote{EmoteProvider::Native, "25", "Kappa", "u", false}};
  m.is_action = true;
  chat.kind = m;
  auto pin = pin_chat_message("p1", chat, 10, 20);
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->id, "p1");
  EXPECT_EQ(pin->event_id, "e1");
  EXPECT_EQ(pin->source_id, "m1");
  EXPECT_EQ(pin->platform, Platform::Kick);
  EXPECT_EQ(pin->actor.display_name, "Ana");
  EXPECT_EQ(pin->content, m.content);
  EXPECT_TRUE(pin->is_action);
  EXPECT_EQ(pin->expires_at, 20);
}

}  // namespace
}  // namespace corvalith::core
