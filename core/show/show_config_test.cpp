/*
 * Tests the show settings from two sides: which values the check accepts and how documents are
 * read and written. The check cases each start from default settings with one change and compare
 * the problem's full text, so wording and limits are pinned together. The document tests cover
 * missing, null, unknown and wrongly typed members. They rely on the defaults of the structs, so
 * changing a default can break them.
 */
#include "core/show/show_config.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

// Builds default settings and applies the change to them. The defaults pass the check by
// themselves, as the first case shows, so a reported problem comes from the change alone.
template <class F>
ShowConfig with(F change) {
  ShowConfig c;
  change(c);
  return c;
}

TEST(ShowConfig, Check) {
  const std::string kScene = "live_scene: a scene name of 1 to 100 characters.";
  const std::string kCountdown = "countdown_s: 10 seconds to 1 hour, or 0 for no countdown.";
  const std::string kChat = "at_zero.chat: 1 to 400 characters on one line, or turn it off.";
  const std::string kRecap = "recap_message: 1 to 400 characters, or turn it off.";
  const std::string kCount = "mic_sources: 10 sources at most each.";
  const std::string kNames = "mic_sources: source names are 1 to 100 characters.";
  // Most limits are tried on both sides, such as 3600 and 3601 for the countdown. An empty
  // optional means that no problem is expected.
  const std::pair<ShowConfig, std::optional<std::string>> cases[] = {
      {ShowConfig{}, std::nullopt},
      {with([](auto& c) { c.live_scene = std::string(100, 's'); }), std::nullopt},
      {with([](auto& c) { c.live_scene = std::string(101, 's'); }), kScene},
      {with([](auto& c) { c.live_scene = ""; }), kScene},
      {with([](auto& c) { c.live_scene = "A\tB"; }), kScene},
      {with([](auto& c) { c.live_scene = "  Main"; }), std::nullopt},
      {with([](auto& c) { c.countdown_s = 10; }), std::nullopt},
      {with([](auto& c) { c.countdown_s = 3600; }), std::nullopt},
      {with([](auto& c) { c.countdown_s = 9; }), kCountdown},
      {with([](auto& c) { c.countdown_s = 3601; }), kCountdown},
      {with([](auto& c) { c.at_zero.chat = "  "; }), kChat},
      {with([](auto& c) { c.at_zero.chat = "a\nb"; }), kChat},
      {with([](auto& c) { c.at_zero.chat = std::string(400, 'c'); }), std::nullopt},
      {with([](auto& c) { c.at_zero.chat = std::string(401, 'c'); }), kChat},
      {with([](auto& c) { c.recap_message = "Thanks {name!"; }), "recap_message: a '{' at character 7 is never closed"},
      {with([](auto& c) { c.recap_message = "Thanks\nall"; }), std::nullopt},
      {with([](auto& c) { c.recap_message = std::string(401, '{'); }), kRecap},
      {with([](auto& c) { c.cam_sources.assign(11, "cam"); }), kCount},
      {with([](auto& c) { c.cam_sources = {""}; }), kNames},
      {with([](auto& c) { c.stop_delay_s = 600; }), std::nullopt},
      {with([](auto& c) { c.stop_delay_s = 601; }), "stop_delay_s: 0 to 600 seconds."},
      {with([](auto& c) { c.min_disk_gb = 10000; }), std::nullopt},
      {with([](auto& c) { c.min_disk_gb = 10001; }), "min_disk_gb: up to 10000 GB."},
      {with([](auto& c) { c.watch.mic_silent_s = 29; }), "watch.mic_silent_s: 30 to 1800 seconds, or 0 for off."},
      {with([](auto& c) { c.watch.mic_silent_s = 0; }), std::nullopt},
      {with([](auto& c) { c.watch.mic_silent_s = 1800; }), std::nullopt},
      {with([](auto& c) { c.watch.camera_black_s = 4; }), "watch.camera_black_s: 5 to 600 seconds, or 0 for off."},
      {with([](auto& c) { c.watch.camera_black_s = 5; }), std::nullopt},
      {with([](auto& c) {
         // Two values are wrong at once; the scene is expected because it is checked before the
         // countdown.
         c.countdown_s = 5;
         c.live_scene = "";
       }),
       kScene},
  };
  // The settings are printed on failure, as the table rows have no names.
  for (const auto& [config, want] : cases) EXPECT_EQ(problem_text(validate_show_config(config)), want) << json::to_text(config);
}

TEST(ShowConfig, DocumentForm) {
  // The unknown member "x" does not make the read fail.
  auto c = json::from_text<ShowConfig>(R"({"countdown_s":60,"at_zero":{"chat":"Live!"},"watch":{"on":false},"x":1})");
  ASSERT_TRUE(c) << c.error().message;
  EXPECT_EQ(c->countdown_s, 60u);
  EXPECT_TRUE(c->at_zero.switch_scene);  // missing members take their defaults
  EXPECT_EQ(c->at_zero.chat, "Live!");
  EXPECT_FALSE(c->watch.on);
  // The document gives a watch object with only "on" in it, so its other members still take their
  // defaults.
  EXPECT_EQ(c->watch.mic_silent_s, 120u);
  EXPECT_TRUE(c->recap_message);
  // A number written as a string is refused, not converted.
  EXPECT_FALSE(json::from_text<ShowConfig>(R"({"countdown_s":"60"})"));
  std::string text = json::to_text(ShowConfig{});
  // Text written straight from the struct follows the order of the declared fields, and unset
  // optionals appear as null instead of being left out.
  EXPECT_TRUE(text.starts_with(R"({"preset_id":null,"starting_scene":null,"countdown_s":0,)")) << text;
  EXPECT_NE(text.find(R"("at_zero":{"switch":true,"unmute":false)"), std::string::npos) << text;
}

TEST(ShowConfig, DefaultsFillWhatADocumentLeavesOut) {
  // Naming one member of at_zero does not reset the others: switch_scene stays true next to the
  // unmute that was given.
  auto show = json::from_text<ShowConfig>(R"({"at_zero":{"unmute":true}})");
  ASSERT_TRUE(show);
  EXPECT_TRUE(show->at_zero.switch_scene);
  EXPECT_TRUE(show->at_zero.unmute);
  EXPECT_EQ(show->recap_message, std::string(kDefaultRecap));
  EXPECT_EQ(show->watch.mic_silent_s, 120u);

  // An empty array reads as default settings, just as an empty object does.
  for (const char* text : {"{}", "[]"}) {
    auto c = json::from_text<ShowConfig>(text);
    ASSERT_TRUE(c) << text;
    EXPECT_EQ(*c, ShowConfig{}) << text;
    EXPECT_TRUE(c->alerts_on) << text;
    EXPECT_TRUE(c->discord) << text;
    EXPECT_TRUE(c->bot_on) << text;
    EXPECT_FALSE(c->replay_buffer) << text;
    EXPECT_FALSE(c->start_stream) << text;
    EXPECT_FALSE(c->stop_stream) << text;
  }
  // Null and absent differ here: an absent recap_message takes the default text, while null turns
  // the recap off.
  auto no_recap = json::from_text<ShowConfig>(R"({"recap_message":null})");
  ASSERT_TRUE(no_recap);
  EXPECT_FALSE(no_recap->recap_message);
  // Null is written back, so the recap stays off after saving and loading; dropping the member
  // would bring the default text back.
  EXPECT_NE(json::to_text(*no_recap).find(R"("recap_message":null)"), std::string::npos);
}

}  // namespace
}  // namespace corvalith::core
