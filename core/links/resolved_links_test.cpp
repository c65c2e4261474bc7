/*
 * Covers the page and key helpers, the schedule wording, the full resolution with its fallbacks
 * and repeats, and the patch rules with their refusals. Expected values are written out in full,
 * so a change of wording or of list order shows up here.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/links/resolved_links.hpp"

namespace corvalith::core {
namespace {

json::Value obj(std::string_view text) { return json::parse_value(text).value(); }

TEST(ResolvedLinks, ChannelPagesAndKeys) {
  // Outer spaces go first, then every leading "@", then the case.
  EXPECT_EQ(channel_page_url("twitch", " @@SomeName ", ""), "twitch.tv/somename");
  EXPECT_EQ(channel_page_url("twitch", "two words", ""), std::nullopt);
  EXPECT_EQ(channel_page_url("kick", "CaseKept", ""), "kick.com/CaseKept");
  EXPECT_EQ(channel_page_url("youtube", "@name", "UC1"), "youtube.com/@name");
  // A login without "@" is not a handle, so the channel id is used.
  EXPECT_EQ(channel_page_url("youtube", "name", "UC1"), "youtube.com/channel/UC1");
  EXPECT_EQ(channel_page_url("youtube", "@", " "), std::nullopt);
  EXPECT_EQ(channel_page_url("facebook", "x", "y"), std::nullopt);
  EXPECT_EQ(link_identity_key("HTTPS://Example.COM/Path?Q"), "https://example.com/Path?Q");
  EXPECT_EQ(link_identity_key("Example.com"), "example.com");
}

TEST(ResolvedLinks, ScheduleTime) {
  EXPECT_EQ(format_schedule_time(0), "Thursday, 12 AM UTC");
  // The 59 seconds are dropped, not rounded up to 1:31.
  EXPECT_EQ(format_schedule_time(1'718'458'259'000), "Saturday, 1:30 PM UTC");  // 2024-06-15 13:30:59
  EXPECT_EQ(format_schedule_time(1'718'568'000'000), "Sunday, 8 PM UTC");      // 2024-06-16 20:00
  // One millisecond before 1970 must land on the day before, not on Thursday.
  EXPECT_EQ(format_schedule_time(-1), "Wednesday, 11:59 PM UTC");
}

TEST(ResolvedLinks, Resolution) {
  CreatorLinks links;
  links.youtube = "https://www.YouTube.com/@Me/";
  links.website = "YOUTUBE.com/@Me";
  links.kick = "@";
  // Of these four, the second falls out for its blank label and the third because its value has no
  // link form. The last repeats the first apart from case, so it stays in the custom list but not
  // in the socials.
  links.custom = {{" Shop ", "shop.example/me"}, {"  ", "x.example"}, {"Bad", "javascript:alert(1)"},
                  {"shop", "SHOP.example/me"}};
  links.schedule_text = "  Mondays  ";
  // The Twitch account is blank throughout, so it gives neither a page nor a name. The second Kick
  // account is never reached, which is why the channel name is "kicker" and not "Second".
  const LinkAccount accounts[] = {{"kick", "", " kicker ", ""}, {"twitch", "  ", "", ""}, {"kick", "Second", "k2", ""}};
  const ResolvedLinks r = creator_links_from_accounts(links, accounts, std::nullopt);
  EXPECT_EQ(r.youtube, "YouTube.com/@Me");
  EXPECT_EQ(r.kick, "kick.com/kicker");  // a typed "@" gives nothing, so the account fills it
  EXPECT_EQ(r.twitch, std::nullopt);
  EXPECT_EQ(r.custom, (std::vector<CustomLink>{{"Shop", "shop.example/me"}, {"shop", "SHOP.example/me"}}));
  EXPECT_EQ(r.socials, (std::vector<std::string>{"YouTube.com/@Me", "kick.com/kicker", "Shop: shop.example/me"}));
  EXPECT_EQ(r.channel_name, "kicker");
  EXPECT_EQ(r.next_stream, "Mondays");
  // Time 0 must count as set and win over "Mondays".
  EXPECT_EQ(creator_links_from_accounts(links, accounts, 0).next_stream, "Thursday, 12 AM UTC");
}

TEST(ResolvedLinks, Patches) {
  CreatorLinks links;
  links.twitch = "someone";
  links.custom = {{"a", "b.example"}};
  auto p = apply_links_patch(links, obj(R"({"custom":null,"theme":"dark","resolved":{"x":1}})"));
  ASSERT_TRUE(p) << to_text(p.error());
  EXPECT_TRUE(p->custom.empty());
  EXPECT_EQ(p->twitch, "someone");
  EXPECT_EQ(p->others.at("theme"), "dark");
  EXPECT_FALSE(p->others.contains("resolved"));
  // Applied to the first result, so null is seen to remove both a further member and a slot.
  auto q = apply_links_patch(*p, obj(R"({"theme":null,"twitch":null})"));
  ASSERT_TRUE(q) << to_text(q.error());
  EXPECT_FALSE(q->others.contains("theme"));
  EXPECT_EQ(q->twitch, std::nullopt);

  struct Bad { std::string_view patch; std::string_view error; };
  const Bad kBad[] = {
      {R"({"twitch":5})", "twitch: must be a string."},
      {R"({"custom":"x"})", "custom: must be a list of custom links."},
      {R"({"custom":[1]})", "custom.0: must be an object."},
      {R"({"custom":[{"label":"a","value":"b.example"},{"label":3}]})", "custom.1.label: must be a string."},
      {R"({"twitch":"@"})", "twitch: enter a valid handle or link."},
  };
  // Each patch starts again from the same links; the last has the right type and is refused only
  // by the final validation.
  for (const auto& b : kBad) EXPECT_EQ(to_text(apply_links_patch(links, obj(b.patch)).error()), b.error) << b.patch;
}

}  // namespace
}  // namespace corvalith::core
