/*
 * Fixes the default settings that users start from, so that a changed default shows up as a
 * failing test. It also checks that defaults agree with what the JSON reader fills in, and that
 * changing one returned value leaves later calls unaffected.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/bot/discord/discord.hpp"
#include "core/settings/feature_defaults.hpp"
#include "core/bot/commands/starter_commands.hpp"

namespace corvalith::core {
namespace {

TEST(FeatureDefaults, Values) {
  const FilterConfig f = default_filter_config();
  // The mask 15 is four role bits together (1 + 2 + 4 + 8); the exempt roles below use only the
  // lowest two, 3.
  EXPECT_EQ(f.links.allow_roles, 15);
  EXPECT_EQ(f.links.allow_domains, (std::vector<std::string>{"clips.twitch.tv", "youtube.com", "youtu.be"}));
  EXPECT_TRUE(f.words.lookalikes);
  EXPECT_EQ(f.caps.min_length, 15u);
  EXPECT_FALSE(f.emotes.enabled);
  EXPECT_EQ(f.exempt_roles, 3);
  // Writing the defaults and reading them back must give an equal config, so no member may be lost
  // on the way.
  EXPECT_EQ(json::from_text<FilterConfig>(json::to_text(f)).value(), f);
  FilterConfig changed = default_filter_config();
  changed.words.list.push_back("x");
  EXPECT_TRUE(default_filter_config().words.list.empty());

  EXPECT_EQ(default_moments_config().big_tip, 500);
  EXPECT_EQ(default_moments_config().sound, "chime");
  EXPECT_EQ(default_loyalty_config().sub_bonus, 250u);
  EXPECT_EQ(default_welcome_config().returning_days, 30u);
  EXPECT_EQ(default_counter_reply(), "{counter}: {count}");
  EXPECT_EQ(new_windowed_key_set().window_ms, 900'000);
  EXPECT_EQ(new_windowed_key_set().capacity, 50'000u);
}

TEST(FeatureDefaults, LiveAnnouncementFallsBackOnABlankTitle) {
  const DiscordConfig d = default_live_announcement();
  EXPECT_TRUE(d.enabled);
  EXPECT_FALSE(d.mention_everyone);
  // A title of two spaces counts as blank, so "Come hang out." takes its place.
  EXPECT_EQ(render_discord_text(d.template_text, {{"name", "Ann"}, {"platform", "Twitch"}, {"title", "  "}, {"url", "u"}}),
            "Ann is live on Twitch! Come hang out. u");
  // An empty document reads as the same config as the default function returns.
  EXPECT_EQ(json::from_text<DiscordConfig>("{}").value(), d);
}

TEST(FeatureDefaults, StarterCommands) {
  auto list = starter_commands();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].name, "!socials");
  EXPECT_FALSE(list[0].enabled);
  EXPECT_EQ(list[1].user_cooldown_s, 300u);
  EXPECT_EQ(list[3].roles, RoleLevel::Mods);
  for (const auto& c : list) {
    EXPECT_TRUE(c.id.empty());
    EXPECT_TRUE(c.aliases.empty());
    EXPECT_TRUE(c.platforms.empty());
  }
  // Editing the returned list must not reach the next caller.
  list[1].response = "changed";
  EXPECT_EQ(starter_commands()[1].response, "{user} is lurking. Thanks for hanging out!");
}

}  // namespace
}  // namespace corvalith::core
