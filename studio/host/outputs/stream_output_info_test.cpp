/*
 * Feeds hand-made facts and machine profiles to the report and checks the numbers it derives. The
 * first test goes through combinations of recording, replay buffer and encoder, each a small
 * change to the default settings. The second checks that the machine's values arrive unchanged and
 * that the report survives a round trip through JSON. No engine or Studio is needed, as the answer
 * depends on its two arguments alone.
 */
#include "studio/host/outputs/stream_output_info.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/json/json.hpp"

namespace corvalith::studio {
namespace {

// 62.208 million pixels a second. The expected extra load is this times the number of sessions, so
// two sessions give 124.416.
constexpr double kBase = 1920.0 * 1080 * 30 / 1'000'000;  // the default canvas's rate

TEST(StreamOutputInfoAnswer, TheExtraEncodesTheRecordingAndTheReplayBufferAdd) {
  struct Case {
    const char* what;
    // Each row edits fresh default facts and so names just what sets it apart from the others.
    std::function<void(StreamOutputFacts&)> change;
    std::uint32_t sessions;
    bool shares;
  };
  // The rows pair up around one difference. At the stream's quality a recording shares the encode
  // and adds 0; with split visibility added it needs its own and adds 1. The lossless row adds 0
  // for another reason: its work is left out of the count, so it doesn't share either.
  const Case cases[] = {
      {"nothing records", [](StreamOutputFacts&) {}, 0, false},
      {"a high-quality recording beside a software stream",
       [](StreamOutputFacts& f) {
         f.settings.encoder = "software";
         f.settings.record_when_streaming = true;
       },
       1, false},
      {"a running recording counts as wanted", [](StreamOutputFacts& f) { f.recording_active = true; }, 1, false},
      {"a recording at the stream's quality rides on its encode",
       [](StreamOutputFacts& f) {
         f.settings.record_quality = "stream";
         f.recording_active = true;
       },
       0, true},
      {"some source only on the stream keeps the recording apart",
       [](StreamOutputFacts& f) {
         f.settings.record_quality = "stream";
         f.recording_active = true;
         f.split_visibility = true;
       },
       1, false},
      {"a working replay buffer and its own recording",
       [](StreamOutputFacts& f) {
         f.replay_ok = true;
         f.settings.record_when_streaming = true;
       },
       2, false},
      {"the replay setting alone", [](StreamOutputFacts& f) { f.settings.replay_when_streaming = true; }, 1, false},
      {"a lossless recording and a replay buffer beside a hardware stream run on the processor",
       [](StreamOutputFacts& f) {
         f.settings.record_quality = "lossless";
         f.settings.record_when_streaming = true;
         f.replay_ok = true;
       },
       0, false},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so no change leaks into the next one.
    StreamOutputFacts facts{.settings = studio_settings_default()};
    c.change(facts);
    // An empty machine profile is enough here, since the session count comes from the facts alone.
    const auto info = stream_output_info_answer(facts, MachineProfile{});
    EXPECT_EQ(info.extra_sessions, c.sessions) << c.what;
    EXPECT_DOUBLE_EQ(info.extra_mpx, kBase * c.sessions) << c.what;
    EXPECT_EQ(info.record_shares, c.shares) << c.what;
  }
}

TEST(StreamOutputInfoAnswer, CarriesTheMachineTheCappedEncoderAndTheVerticalCanvas) {
  StreamOutputFacts facts{.settings = studio_settings_default(), .vertical_on = true};
  // The software choice in the settings has to come out as the encoder's id, "obs_x264", even
  // though the machine's own family is nvenc.
  facts.settings.encoder = "software";
  // No engine count is given, which lets the test see that a missing value stays missing and
  // doesn't turn into 0.
  MachineProfile machine{.os = "linux",
                         .gpu = "NVIDIA RTX",
                         .summary = "linux|cores=12|eng=none|be=nvenc|gpu=NVIDIA RTX|nv=550.54",
                         .encoder_family = "nvenc",
                         .nvidia_driver = std::pair{550U, 54U},
                         .cores = 12};
  const auto info = stream_output_info_answer(facts, machine);
  EXPECT_EQ(info.stream_encoder, "obs_x264");
  EXPECT_EQ(info.os, "linux");
  // The summary is passed on as one string and isn't rebuilt from the other fields.
  EXPECT_EQ(info.host_sig, machine.summary);
  EXPECT_EQ(info.encoder_family, "nvenc");
  EXPECT_EQ(info.nv_major, 550U);
  EXPECT_EQ(info.nv_minor, 54U);
  EXPECT_FALSE(info.eng);
  EXPECT_EQ(info.cores, 12U);
  EXPECT_TRUE(info.vertical_on);
  EXPECT_EQ(info.vertical_encodes, 1U);
  // The facts say only that the vertical canvas is on; its size comes from the report's defaults.
  EXPECT_EQ(std::pair(info.vertical_width, info.vertical_height), std::pair(1080U, 1920U));

  // Read back from its JSON form, as the engine once kept it.
  const auto back = json::from_value<StreamOutputInfo>(json::to_value(info));
  ASSERT_TRUE(back);
  // The comparison takes in every field, so one that is missing from the JSON form shows up here
  // if its value differs from the default.
  EXPECT_EQ(*back, info);
}

}  // namespace
}  // namespace corvalith::studio
