/*
 * Exercises the shared settings helpers mostly at their edges: the last accepted and first refused
 * value, singular and plural, blank and oversized numbers. Problems and checklist rows are checked
 * through their final text or JSON, so wording and member order are part of what is tested. Some
 * steps reuse one string or position across calls, and their order matters.
 */
#include "core/settings_texts.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

TEST(SettingsTexts, RangesAndCounts) {
  EXPECT_EQ(range_text("size", 24, 128, " px", 23), "size: must be 24 to 128 px.");
  EXPECT_EQ(range_text("size", 24, 128, " px", 129), "size: must be 24 to 128 px.");
  EXPECT_FALSE(range_text("size", 24, 128, " px", 24));
  EXPECT_FALSE(range_text("size", 24, 128, " px", 128));
  EXPECT_FALSE(percent_text("volume", 100));
  EXPECT_EQ(percent_text("volume", 101), "volume: must be 0 to 100.");
  EXPECT_EQ(count_text(1, "point", "points"), "1 point");
  EXPECT_EQ(count_text(0, "point", "points"), "0 points");
  EXPECT_EQ(count_text(2, "point", "points"), "2 points");
  // The é is not ASCII, so its UTF-8 bytes fall outside the accepted ranges.
  EXPECT_TRUE(has_non_identifier_char("caf\u00e9"));
  EXPECT_TRUE(has_non_identifier_char("a b"));
  EXPECT_TRUE(has_non_identifier_char("a.b"));
  EXPECT_FALSE(has_non_identifier_char(""));
  EXPECT_FALSE(has_non_identifier_char("A-z_9"));
  EXPECT_EQ(widget_setting_text(WidgetSetting::DurationS),
            "config.duration_s: leave empty to stay until dismissed, or pick 5 to 3600 seconds.");
}

TEST(SettingsTexts, WholeNumbersAndTimestamps) {
  // The fallback is 3 for every case, so a 3 shows that the argument was absent; blank or
  // malformed text must give nullopt instead.
  const std::pair<std::optional<std::string_view>, std::optional<std::int64_t>> cases[] = {
      {"+7", 7},           {"-7", -7},          {"1000000000", 1'000'000'000}, {"-1000000001", std::nullopt},
      {"+1000000001", std::nullopt}, {"7a", std::nullopt}, {"   ", std::nullopt}, {"+", std::nullopt},
      {std::nullopt, 3},   {" 42 ", 42},        {"99999999999999999999999", std::nullopt},
  };
  for (const auto& [arg, want] : cases) EXPECT_EQ(whole_number_argument(arg, 3), want) << arg.value_or("(none)");
  std::string out;
  // The four calls append to one string, which also proves that earlier lines are kept and each
  // ends in a line feed.
  timestamp_line(out, 59'999, "a");
  timestamp_line(out, 3'600'000, "b");
  timestamp_line(out, -5, "c");
  timestamp_line(out, 750'000, "d");
  EXPECT_EQ(out, "0:59 a\n1:00:00 b\n0:00 c\n12:30 d\n");
}

TEST(SettingsTexts, LookProblemsAndRules) {
  // Both {oops} and {bad} are unknown, but only the first is reported.
  EXPECT_EQ(rule_validation_error_fmt(*first_unknown_token("big", "{name} {oops} {bad}", {})),
            "variation 'big': unknown token '{oops}'");
  // Doubled braces do not count as a placeholder, and {shout} passes because it is in the custom
  // set.
  EXPECT_FALSE(first_unknown_token("big", "{name} {{oops}} {shout}", TokenSet{"shout"}));
  EXPECT_EQ(rule_validation_error_fmt(custom_html_problem("v", "has a tag that never closes")),
            "variation 'v': custom HTML has a tag that never closes");

  std::size_t pos = 0;
  std::string_view css = "<style>a{}</style><style>b</style>";
  // "<style>" is 7 bytes and "a{}" is 3, so the first match is at 10. The search goes on from 17
  // and finds the second at 26; the third call has nothing left.
  EXPECT_EQ(find_style_end(css, pos), 10u);
  EXPECT_EQ(find_style_end(css, pos), 26u);
  EXPECT_FALSE(find_style_end(css, pos));

  AlertRule follow = default_alert_rule("r1", "Follows", "follow", "{name} followed!");
  ASSERT_EQ(follow.variations.size(), 1u);
  EXPECT_EQ(follow.variations[0].id, "r1-default");
  EXPECT_EQ(follow.variations[0].sound, "builtin:glint");
  EXPECT_TRUE(follow.enabled && follow.platforms.empty() && !follow.interrupt);
  EXPECT_EQ(follow.kinds, std::vector<std::string>{"follow"});
  // A kind without a built-in sound still gets a rule with a look, only without a sound.
  EXPECT_FALSE(default_alert_rule("r2", "Chat", "chat_message", "x").variations[0].sound);

  ChecklistRow row = disk_checklist_row(ChecklistStatus::Fail, "1 GB free", ChecklistFix{"Free up space", "/studio"});
  EXPECT_EQ(json::to_text(row),
            R"({"id":"disk","label":"Disk space","status":"fail","detail":"1 GB free","fix":{"label":"Free up space","href":"/studio"}})");
}

}  // namespace
}  // namespace corvalith::core
