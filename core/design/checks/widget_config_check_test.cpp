/*
 * Pins the exact answers of the widget settings check for small JSON configs, and the wording of
 * the range and percent helpers. A table row pairs a kind and a config text with the expected
 * string; check() parses the text, runs the check and flattens the outcome, so passing and failing
 * rows are compared alike. Rows don't depend on one another and can be added or moved freely.
 * Whole strings are compared, so rewording a message in the check means changing its rows here
 * too.
 */
#include "core/design/checks/widget_config_check.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

namespace json = ::corvalith::json;

// Gives "ok" when the check finds no problem, otherwise the problem as one text of the form "path:
// message". The config needs to be valid JSON but not an object: "[]" parses and reaches the check
// as an array.
std::string check(WidgetKind kind, std::string_view text) {
  auto v = json::parse_value(text);
  // Prints the row's text, so a typo in its JSON is told apart from a wrong answer of the check.
  EXPECT_TRUE(v) << text;
  return problem_text(validate_widget_config(kind, *v)).value_or("ok");
}

TEST(WidgetConfigCheck, ByKind) {
  using K = WidgetKind;
  struct Case {
    K kind;
    std::string_view config;
    std::string_view want;
  };
  // Several rows fix which rule answers first or how strict it is. Seven sections get the count
  // message although "a" is also unknown, and four platforms get the "choose from" message
  // although twitch is there twice. Whole-number members refuse 5.0 even though its value lies in
  // 5 to 120. Null depends on the member: theme, goal and duration_s accept it, while sections and
  // speed don't. The Poll and Goal rows pass with an array and with an unknown theme, because
  // those kinds aren't checked here.
  const Case cases[] = {
      {K::Poll, "[1]", "ok"},
      {K::Goal, R"({"theme":"nope"})", "ok"},
      {K::EndCredits, "[]", "config: must be an object."},
      {K::EndCredits, R"({"theme":null})", "ok"},
      {K::EndCredits, R"({"theme":"Molten"})", "config.theme: choose molten, daylight, arcade, minimal or sticker."},
      {K::EndCredits, R"({"theme":3})", "config.theme: must be text."},
      {K::EndCredits, R"({"sections":null})", "config.sections: must be a list of sections."},
      {K::EndCredits, R"({"sections":["subs","subs"]})", "config.sections: 'subs' is listed twice."},
      {K::EndCredits, R"({"sections":["subs","vips"]})", "config.sections: unknown section 'vips'."},
      {K::EndCredits, R"({"sections":["a","b","c","d","e","f","g"]})", "config.sections: choose 1 to 6 credits sections."},
      {K::EndCredits, R"({"title":"a\nb"})", "config.title: keep the heading on one line up to 80 characters."},
      {K::EndCredits, R"({"speed":300.5})", "config.speed: scroll speed must be between 20 and 300."},
      {K::EndCredits, R"({"speed":"fast"})", "config.speed: scroll speed must be a number from 20 to 300."},
      {K::EndCredits, R"({"speed":null})", "config.speed: scroll speed must be a number from 20 to 300."},
      {K::EndCredits, R"({"font":"system"})", "ok"},
      {K::EndCredits, R"({"font":"Comic_Sans"})", "config.font: choose one of the built-in fonts or \"system\"."},
      {K::EndCredits, R"({"background":""})", "ok"},
      {K::EndCredits, R"({"background":"#12345"})", "config.background: use a hex colour like #eef0f5 or clear it for the theme default."},
      {K::EndCredits, R"({"background":5})", "config.background: must be a hex colour like #eef0f5."},
      {K::EmoteWall, R"({"platforms":[]})", "ok"},
      {K::EmoteWall, R"({"platforms":["twitch","twitch"]})", "config.platforms: 'twitch' is listed twice."},
      {K::EmoteWall, R"({"platforms":["twitch","youtube","kick","twitch"]})", "config.platforms: choose from twitch, youtube and kick."},
      {K::EmoteWall, R"({"max_emotes":4})", "config.max_emotes: must be a whole number from 5 to 120."},
      {K::EmoteWall, R"({"max_emotes":5.0})", "config.max_emotes: must be a whole number from 5 to 120."},
      {K::EmoteWall, R"({"max_emotes":-5})", "config.max_emotes: must be a whole number from 5 to 120."},
      {K::EmoteWall, R"({"size":200})", "config.size: must be between 24 and 128 px."},
      {K::EmoteWall, R"({"lifetime_s":0.5})", "config.lifetime_s: must be between 1 and 20 seconds."},
      {K::EmoteWall, R"({"lifetime_s":1.5,"physics":"rain"})", "ok"},
      {K::ChatHighlight, R"({"duration_s":null})", "ok"},
      {K::ChatHighlight, R"({"duration_s":4})", "config.duration_s: leave empty to stay until dismissed, or pick 5 to 3600 seconds."},
      {K::ChatHighlight, R"({"duration_s":3600})", "ok"},
      {K::ChatHighlight, R"({"duration_s":"60"})", "config.duration_s: leave empty to stay until dismissed, or pick 5 to 3600 seconds."},
      {K::ChatHighlight, R"({"font_size":13})", "config.font_size: must be between 14 and 48 px."},
      {K::Counter, R"({"look":"flip"})", "ok"},
      {K::Counter, R"({"look":"Flip"})", "config.look: choose big_number, compact_pill, flip, per_platform."},
      {K::Counter, R"({"metrics":[]})", "config.metrics: choose at least one of followers, paid_subs."},
      {K::Counter, R"({"goal":0})", "config.goal: must be between 1 and 100000000, or empty for none."},
      {K::Counter, R"({"goal":1.5})", "config.goal: must be a whole number, or empty for none."},
      {K::Counter, R"({"goal":null})", "ok"},
      // Each fixed text names the member it is about.
      {K::EndCredits, R"({"sections":[1]})", "config.sections: each section must be text."},
      {K::EndCredits, R"({"font":3})", "config.font: must be a font name."},
      {K::EndCredits, R"({"loop":1})", "config.loop: must be true or false."},
      {K::EmoteWall, R"({"platforms":"twitch"})", "config.platforms: must be a list of platforms."},
      {K::EmoteWall, R"({"platforms":[1]})", "config.platforms: each platform must be text."},
      {K::EmoteWall, R"({"size":"big"})", "config.size: must be a whole number from 24 to 128 px."},
      {K::EmoteWall, R"({"lifetime_s":"x"})", "config.lifetime_s: must be a number from 1 to 20 seconds."},
      {K::EmoteWall, R"({"physics":1})", "config.physics: must be bounce, rain or fountain."},
      {K::EmoteWall, R"({"physics":"snow"})", "config.physics: choose bounce, rain or fountain."},
      {K::ChatHighlight, R"({"font_size":"x"})", "config.font_size: must be a whole number from 14 to 48 px."},
      {K::Counter, R"({"metrics":"x"})", "config.metrics: must be a list."},
      {K::Counter, R"({"metrics":[1]})", "config.metrics: each entry must be text."},
      {K::Counter, R"({"metrics":["views"]})", "config.metrics: choose from followers, paid_subs."},
      {K::Counter, R"({"label":1})", "config.label: must be text."},
      {K::Counter, R"({"label":"a\nb"})", "config.label: keep the label on one line up to 40 characters."},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the config text
  // identifies the row that failed.
  for (const auto& c : cases) EXPECT_EQ(check(c.kind, c.config), c.want) << c.config;
}

// Both ends of a range belong to it: 24 and 128 pass, while their outer neighbours 23 and 129 give
// the same text.
TEST(WidgetSettingTexts, Ranges) {
  // The suffix brings its own leading space; range_text adds none between the number and the unit.
  EXPECT_EQ(problem_text(range_text("size", 24, 128, " px", 23)), "size: must be 24 to 128 px.");
  EXPECT_EQ(problem_text(range_text("size", 24, 128, " px", 129)), "size: must be 24 to 128 px.");
  EXPECT_FALSE(range_text("size", 24, 128, " px", 24));
  EXPECT_FALSE(range_text("size", 24, 128, " px", 128));
  // The value is unsigned, so only the upper end can be exceeded: 100 passes and 101 is refused.
  EXPECT_FALSE(percent_text("volume", 100));
  EXPECT_EQ(problem_text(percent_text("volume", 101)), "volume: must be 0 to 100.");
  // The same sentence as in the table's rows for 4 and for "60": one text covers a number out of
  // range and a value of the wrong type.
  EXPECT_EQ(widget_setting_text(WidgetSetting::DurationS),
            "config.duration_s: leave empty to stay until dismissed, or pick 5 to 3600 seconds.");
}

}  // namespace
}  // namespace corvalith::core
