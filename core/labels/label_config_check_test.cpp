/*
 * Runs validate_label_config over small JSON texts and compares the outcome, as one string, with
 * the exact wording expected for it. The table goes through the settings roughly member by member
 * and tries values on both sides of some limits. A last config that holds nothing but a source
 * shows which defaults the typed options take.
 */
#include "core/labels/label_config_check.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

// Folds both outcomes into one string, so a table row needs a single expected text: "ok" for
// accepted settings, otherwise the problem's to_text. The typed options are dropped here, which is
// why the defaults are tested apart from the table.
std::string check(std::string_view text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v) << text;
  auto r = validate_label_config(*v);
  return r ? "ok" : to_text(r.error());
}

TEST(LabelConfigCheck, MembersInOrder) {
  struct Case {
    std::string config;
    std::string_view want;
  };
  // The check reports just the first problem, so a failing row must break no member checked ahead
  // of the one it names. Limits come in pairs: 240 template characters pass and 241 fail; a
  // train_max_s of 300 passes with a window of 300 and fails with one of 600.
  const Case cases[] = {
      {R"({"source":"latest_sub"})", "ok"},
      {R"({"source":5})", "config.source: pick a label source."},
      {"{}", "config.source: pick a label source."},
      {"[]", "config: must be an object."},
      {R"({"source":"nope"})", "config.source: unknown label source 'nope'."},
      {R"({"source":"hype_train","template":null})", "config.template: must be text."},
      {R"({"source":"latest_sub","template":")" + std::string(240, 't') + R"("})", "ok"},
      {R"({"source":"latest_sub","template":")" + std::string(241, 't') + R"("})", "config.template: can be up to 240 characters."},
      {R"({"source":"latest_sub","template":"{oops"})", "config.template: a '{' at character 0 is never closed."},
      {R"({"source":"latest_sub","theme":null})", "config.theme: must be text."},
      {R"({"source":"latest_sub","theme":"a b"})", "config.theme: use a valid theme id."},
      {R"({"source":"latest_sub","text_anim":null})", "ok"},
      {R"({"source":"latest_sub","text_anim":"Wave"})",
       "config.text_anim: \"Wave\" isn't one of none, wave, wiggle, bounce, pop, type, glow, cascade, pop_wave, decode, shine, neon, rgb, stretch, spin, slice, flow, liquid, fade_up, zoom_in, flip_in, slide_in, word_rise."},
      {R"({"source":"latest_sub","train_window_s":"x"})", ""},
      {R"({"source":"latest_sub","timezone":"Mars/Base"})", "config.timezone: unsupported timezone 'Mars/Base'."},
      {R"({"source":"latest_sub","timezone":""})", "config.timezone: unsupported timezone ''."},
      {R"({"source":"latest_sub","timezone":"Europe/Berlin","timezone_offset_min":840})", "ok"},
      {R"({"source":"latest_sub","timezone_offset_min":-721})", "config.timezone_offset_min: must be -720 to 840 minutes."},
      {R"({"source":"latest_sub","train_window_s":600,"train_max_s":300})", "config.train_max_s: must be at least train_window_s."},
      {R"({"source":"latest_sub","train_window_s":300,"train_max_s":300})", "ok"},
      {R"({"source":"latest_sub","train_threshold":51})", "config.train_threshold: must be 1 to 50 events."},
      {R"({"source":"latest_sub","train_step_s":0})", "config.train_step_s: must be 1 to 600 seconds."},
  };
  for (const auto& c : cases) {
    const std::string got = check(c.config);
    // An empty expected text marks the row whose message ends in the JSON reader's own words; only
    // its start is compared.
    if (c.want.empty()) {
      EXPECT_TRUE(got.starts_with("config: invalid label options (invalid type")) << got;
    } else {
      EXPECT_EQ(got, c.want) << c.config;
    }
  }
  auto o = validate_label_config(*json::parse_value(R"({"source":"combo_train"})"));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->theme, "molten");
  EXPECT_EQ(o->train_max_s, 300u);
}

}  // namespace
}  // namespace corvalith::core
