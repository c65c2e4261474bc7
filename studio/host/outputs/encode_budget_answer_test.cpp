/*
 * Runs encode_budget_answer over a table of settings and machines and compares every member of the
 * answer, then checks the encoder names and the reading of what-if settings. Each row changes the
 * default settings or the facts through a small function and gives the machine by hand, so the
 * results don't depend on the computer running the tests. The expected rates are whole numbers
 * because the answer rounds them, while the levels follow from the unrounded sums.
 */
#include "studio/host/outputs/encode_budget_answer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/json/json.hpp"

namespace corvalith::studio {
namespace {

// An empty budget or why stands for a JSON null in the answer, not for "don't check". Rows without
// a replay value expect false.
struct Want {
  std::optional<double> budget;
  double stream;
  double record;
  bool shared;
  std::string level;
  std::optional<std::string> why;
  bool replay = false;
};

TEST(EncodeBudgetAnswer, WeighsTheStreamAndTheRecordingAgainstTheMachine) {
  const MachineFacts linux8{.os = "linux", .cores = 8};
  struct Case {
    const char* what;
    // Edits fresh defaults in place; whatever a row leaves alone stays as studio_settings_default
    // and the empty facts give it.
    std::function<void(StudioSettings&, EncodeBudgetFacts&)> change;
    bool enhanced = false;
    bool light = false;
    MachineFacts machine;
    Want want;
  };
  const auto none = [](StudioSettings&, EncodeBudgetFacts&) {};
  // Each inner list reads budget, stream, record, shared, level, why, replay. The 62s fit a
  // picture of 1920x1080 at 30, which is 62.208. Two engines make 2 * 497.664 = 995.328, hence
  // 995. On the Intel Mac, stream and recording come to 124.416, above 112.5 but not above 125,
  // hence "limit".
  const Case cases[] = {
      {"defaults: a hardware stream and its own recording", none, false, false, linux8,
       {250, 62, 62, false, "ok", "the recording's quality isn't Same as stream"}},
      {"same as stream shares the encode",
       [](StudioSettings& s, EncodeBudgetFacts&) { s.record_quality = "stream"; }, false, false, linux8,
       {250, 62, 0, true, "ok", std::nullopt}},
      {"a working replay buffer adds the canvas to a shared encode",
       [](StudioSettings& s, EncodeBudgetFacts& f) {
         // Sharing takes the recording's own cost away, so the 62 left under record is the replay
         // buffer's alone.
         s.record_quality = "stream";
         f.replay_ok = true;
       },
       false, false, linux8, {250, 62, 62, true, "ok", std::nullopt, true}},
      {"the replay setting alone counts too, twice the canvas apart",
       [](StudioSettings& s, EncodeBudgetFacts&) { s.replay_when_streaming = true; }, false, false, linux8,
       {250, 62, 124, false, "ok", "the recording's quality isn't Same as stream", true}},
      {"enhanced, vertical and light add their pictures",
       [](StudioSettings&, EncodeBudgetFacts& f) { f.vertical_on = true; }, true, true, linux8,
       {250, 192, 62, false, "over", "the recording's quality isn't Same as stream"}},
      {"software on 4 processors: 125",
       [](StudioSettings& s, EncodeBudgetFacts&) {
         // At 60 a second each picture costs 124.416, so stream and recording need 248.832, about
         // twice the 125 that 4 processors are given.
         s.encoder = "software";
         s.fps = 60;
       },
       false, false, MachineFacts{.os = "linux", .cores = 4},
       {125, 124, 124, false, "over", "the recording's quality isn't Same as stream"}},
      {"software on 12 processors, shared with the replay buffer: above 0.9 of 250",
       [](StudioSettings& s, EncodeBudgetFacts& f) {
         // The same 248.832 against 250 lands between 225 and the budget. This time the second
         // half comes from the replay buffer, since the recording shares the stream's encode.
         s.encoder = "software";
         s.fps = 60;
         s.record_quality = "stream";
         f.replay_ok = true;
       },
       false, false, MachineFacts{.os = "windows", .cores = 12}, {250, 124, 124, true, "limit", std::nullopt, true}},
      {"a lossless recording beside a hardware stream costs the processor, not this budget",
       [](StudioSettings& s, EncodeBudgetFacts&) { s.record_quality = "lossless"; }, false, false, linux8,
       {250, 62, 0, false, "ok", "the recording's quality isn't Same as stream"}},
      {"a scaled stream goes out smaller and can't share",
       [](StudioSettings& s, EncodeBudgetFacts&) {
         // Same as stream alone isn't enough to share: the stream shrinks to 27.648, answered as
         // 28, while the recording keeps the full 62.
         s.record_quality = "stream";
         s.scale = std::array<std::uint32_t, 2>{1280, 720};
       },
       false, false, linux8,
       {250, 28, 62, false, "ok", "the stream goes out at 1280\u00d7720, the recording at the full picture"}},
      {"the VOD track's reason carries its advice",
       [](StudioSettings& s, EncodeBudgetFacts&) {
         // Everything else would allow sharing here, so the VOD track is the one reason left; 2 is
         // the lowest track that counts.
         s.record_quality = "stream";
         s.twitch_vod_track = 2;
       },
       false, false, linux8,
       {250, 62, 62, false, "ok",
        "the stream sends a VOD track for Twitch (turn the VOD track off when you're not on Twitch)"}},
      {"an unknown system without engines has no budget", none, false, false, MachineFacts{.os = "plan9", .cores = 8},
       {std::nullopt, 62, 62, false, "unknown", "the recording's quality isn't Same as stream"}},
      {"a system with two engines", none, false, false, MachineFacts{.os = "plan9", .cores = 8, .eng = 2},
       {995, 62, 62, false, "ok", "the recording's quality isn't Same as stream"}},
      {"an Intel Mac: 124.4 is above 0.9 of 125", none, false, false, MachineFacts{.os = "macos", .cores = 8},
       {125, 62, 62, false, "limit", "the recording's quality isn't Same as stream"}},
      {"a zero height gives zero rates", [](StudioSettings& s, EncodeBudgetFacts&) { s.height = 0; }, false, true,
       linux8, {250, 0, 0, false, "ok", "the recording's quality isn't Same as stream"}},
  };
  // Settings and facts are built anew for each row, so no change leaks into the next one.
  for (const auto& c : cases) {
    StudioSettings settings = studio_settings_default();
    EncodeBudgetFacts facts;
    c.change(settings, facts);
    const auto a = encode_budget_answer(facts, settings, c.enhanced, c.light, c.machine);
    const auto& w = c.want;
    // The null case is checked apart, since a null can't be read as a double.
    if (w.budget) {
      EXPECT_EQ(a["budget_mpx"].get<double>(), *w.budget) << c.what;
    } else {
      EXPECT_TRUE(a["budget_mpx"].is_null()) << c.what;
    }
    EXPECT_EQ(a["stream_mpx"].get<double>(), w.stream) << c.what;
    EXPECT_EQ(a["record_mpx"].get<double>(), w.record) << c.what;
    EXPECT_EQ(a["shared"], w.shared) << c.what;
    EXPECT_EQ(a["replay"], w.replay) << c.what;
    EXPECT_EQ(a["level"], w.level) << c.what;
    if (w.why) {
      EXPECT_EQ(a["why_not_shared"], *w.why) << c.what;
    } else {
      EXPECT_TRUE(a["why_not_shared"].is_null()) << c.what;
    }
  }
}

TEST(EncodeBudgetAnswer, ASoftwareEncoderIsKnownByItsName) {
  // The upper-case spelling shows that case doesn't matter, and "software" is the plain name the
  // settings use in the table above.
  for (const auto* id : {"obs_x264", "OBS_X264", "libsvtav1", "software"}) EXPECT_TRUE(encoder_class(id)) << id;
  for (const auto* id : {"ffmpeg_hardware", "jim_nvenc", "h264_qsv"}) EXPECT_FALSE(encoder_class(id)) << id;
}

TEST(EncodeBudgetAnswer, WhatIfSettingsReadOverTheDefaults) {
  const auto read = read_what_if_settings(json::Value{{"fps", 60}, {"encoder", "software"}});
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->fps, 60U);
  // A member left out of the object has to keep its default, so a what-if document may name just
  // what it changes.
  EXPECT_EQ(read->width, studio_settings_default().width);
  // Two ways to fail: a value that isn't an object, and a member of the wrong type. Both must
  // carry the prefix that says the settings were at fault.
  for (const auto& bad : {json::Value("1080p"), json::Value{{"fps", "sixty"}}}) {
    const auto refused = read_what_if_settings(bad);
    ASSERT_FALSE(refused) << json::value_to_text(bad);
    EXPECT_TRUE(refused.error().starts_with("settings: ")) << refused.error();
  }
}

}  // namespace
}  // namespace corvalith::studio
