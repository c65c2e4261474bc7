/*
 * Checks how the cap and the auto quality percentage combine, first as plain arithmetic on a state
 * without a Studio and then on streams that really run. The arithmetic tests read the returned
 * bitrates, which are worked out even when no stream exists. The live test sends a main and a
 * lighter stream to a local nginx server and follows the stored profile through a chain of caps,
 * each step building on the one before.
 */
#include "studio/host/outputs/stream_cap_tasks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/testing/log_capture.hpp"
#include "golive/testing/nginx_rtmp.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/outputs/extra_stream_tasks.hpp"
#include "studio/host/outputs/stream_start_task.hpp"
#include "studio/host/outputs/stream_stop_tasks.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(StreamCapTasks, WithoutAStudioTheCapAndThePercentageAreKeptForTheNextStarts) {
  StudioState state;
  const StreamCap cap{4500, 2, true, false};
  ASSERT_TRUE(apply_stream_cap(state, cap));
  EXPECT_EQ(state.stream_adjustments, cap);
  ASSERT_TRUE(apply_stream_cap(state, cap));  // the same cap changes nothing
  ASSERT_TRUE(apply_stream_cap(state, std::nullopt));
  // No cap is itself a value to store: it clears the earlier one and isn't taken as "leave as it
  // is".
  EXPECT_FALSE(state.stream_adjustments);

  set_stream_bitrate(state, 40);
  EXPECT_TRUE(state.auto_quality_on);
  EXPECT_EQ(state.auto_quality_pct, 40);
  set_stream_bitrate(state, 100);
  // 100 switches auto quality off, yet the percentage is still stored.
  EXPECT_FALSE(state.auto_quality_on);
  EXPECT_EQ(state.auto_quality_pct, 100);
}

TEST(StreamCapTasks, TheMainStreamsBitrateUnderTheCapAndAutoQuality) {
  struct Case {
    std::optional<std::uint32_t> settings_kbps;  // none: no settings held
    std::optional<std::uint32_t> cap_kbps;
    std::uint8_t pct;
    std::uint32_t want;
  };
  // The limits show in single rows. 4000 at 5 % gives 400, because the percentage is held at 10.
  // 2000 at 10 % would be 200 and is raised to 300. A cap of 4500 doesn't lift a setting of 3000,
  // and 200 % doesn't either.
  const std::vector<Case> cases{
      {{}, {}, 100, 6000},     {{}, {}, 50, 3000}, {6000, 4500, 100, 4500}, {6000, 4500, 50, 2250},
      {3000, 4500, 200, 3000}, {4000, {}, 5, 400}, {2000, {}, 10, 300},     {6000, std::nullopt, 99, 5940},
  };
  for (const auto& c : cases) {
    StudioState state;
    // Settings stay unset for the rows without a bitrate, which brings in the fallback of 6000.
    if (c.settings_kbps) {
      state.settings = studio_settings_default();
      state.settings->video_kbps = *c.settings_kbps;
    }
    if (c.cap_kbps) state.stream_adjustments = StreamCap{c.cap_kbps, 0, false, false};
    EXPECT_EQ(set_stream_bitrate(state, c.pct).main, c.want) << int(c.pct);
  }
}

TEST(StreamCapTasks, TheVerticalAndLighterStreamsFollowTheUncappedBitrate) {
  struct Case {
    std::uint8_t pct;
    StreamBitrates want;
  };
  // The cap of 4000 shows in the main figure alone. At 50 % main is half of 4000, vertical half of
  // the full 6000, and lighter half of its own ceiling of 3000.
  const std::vector<Case> cases{
      {50, {2000, 3000, 1500}},
      {5, {400, 600, 300}},  // held at 10 %, and never under 300
      {100, {4000, 6000, 3000}},
  };
  for (const auto& c : cases) {
    StudioState state;
    state.settings = studio_settings_default();
    state.settings->video_kbps = 6000;
    state.stream_adjustments = StreamCap{4000, 0, false, false};
    EXPECT_EQ(set_stream_bitrate(state, c.pct), c.want) << int(c.pct);
  }
}

constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}}]})";

// The running streams on a real engine: a cap that changes only the bitrate is
// taken in place and becomes the stream's profile; one of another shape moves only
// the bitrate and leaves the rest to the next start; the lighter stream's B-frame
// mark follows the cap.
TEST(StreamCapTasks, ALiveCapMovesTheRunningStreamsAsFarAsTheyCanChangeInPlace) {
  store::testing::TempFolder dir;
  golive::testing::Nginx nginx(dir.path());
  // The streams need a server that answers, so nothing below makes sense unless nginx came up.
  ASSERT_TRUE(nginx.up());
  const std::string server = "rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app";

  StudioState state;
  state.stage = testing::stage_of(kCollection, Canvas{320, 180, 30});
  // Makes sure the stage has a running engine before any stream is started on it.
  ASSERT_TRUE(running_engine(*state.stage));
  state.settings = studio_settings_default();
  state.settings->video_kbps = 6000;
  // With B-frames off in the settings, the later no_b_frames cap differs from the running encoder
  // in bitrate alone and can be taken in place.
  state.settings->b_frames = false;
  state.stream_adjustments = StreamCap{.max_kbps = 4000};
  // The capture opens before the first start, so the check at the end covers the warnings of the
  // whole run.
  base::testing::LogCapture log("corvalith::studio");
  ASSERT_TRUE(start_stream(state, {server, "sk", {}}));
  ASSERT_TRUE(start_light_stream(state, {server, "skl", {}}));
  ASSERT_TRUE(state.stream_profile);
  // A copy, not a reference: the caps below rewrite the profile, and this is what they are
  // compared with.
  const auto started = state.stream_profile->encoder;
  ASSERT_EQ(started.video_kbps, 4000U);
  ASSERT_FALSE(state.lighter_without_b_frames);

  ASSERT_TRUE(apply_stream_cap(state, StreamCap{.max_kbps = 2500, .no_b_frames = true}));
  auto want = started;
  want.video_kbps = 2500;
  EXPECT_EQ(state.stream_profile->encoder, want) << "only the bitrate differed: the new settings are the profile";
  EXPECT_TRUE(state.lighter_without_b_frames);

  // A new key-frame interval waits for the next start; the bitrate follows now.
  ASSERT_TRUE(apply_stream_cap(state, StreamCap{.max_kbps = 5000, .keyframe_s = 4}));
  // Only the bitrate moves in the expected profile. It keeps the old key-frame interval, because
  // that is what the running encoder still uses.
  want.video_kbps = 5000;
  EXPECT_EQ(state.stream_profile->encoder, want);
  // This cap no longer asks for a stream without B-frames, so the mark goes back.
  EXPECT_FALSE(state.lighter_without_b_frames);

  set_stream_bitrate(state, 50);  // auto quality holds the capped bitrate at half
  ASSERT_TRUE(apply_stream_cap(state, StreamCap{.max_kbps = 3000, .keyframe_s = 4}));
  // The new cap of 3000 is halved by the 50 % still in force. The interval of 4 again differs from
  // the profile, so this too takes the path that moves the bitrate alone.
  EXPECT_EQ(state.stream_profile->encoder.video_kbps, 1500U);
  EXPECT_TRUE(state.stream_output->active() && state.lighter_stream_output->active());
  // The warnings about a refused bitrate contain this word, so its absence means that none was
  // logged.
  EXPECT_FALSE(log.contains("couldn't")) << "the engine took every bitrate";

  stop_light_stream(state);
}

}  // namespace
}  // namespace corvalith::studio
