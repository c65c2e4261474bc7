// The Studio's extra streams on a real engine, pushing into nginx's RTMP
// module: the vertical canvas at its own size, the lighter stream at most 720
// lines high and 3,000 kbit/s whatever the destinations' cap; a start while one
// runs keeps it; the refusals before anything starts.
#include "studio/host/outputs/extra_stream_tasks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/testing/log_capture.hpp"
#include "golive/testing/nginx_rtmp.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/outputs/stream_stop_tasks.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// The size and the rate are tried apart, on settings built here and with no engine running. The
// width follows the canvas's shape at 720 lines and is cut down to an even number, and a canvas of
// 720 lines or fewer gets no size of its own.
TEST(ExtraStreamTasks, TheLighterEncoderIsAtMost720LinesAnd3000KbpsAtTheCanvasShape) {
  struct Case {
    std::uint32_t width, height;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;  // none: the canvas's own
  };
  // 2560x1080 gives 2560 * 720 / 1080 = 1706.67, cut to 1706. 1000x1001 gives 719.28 and must
  // become 718, though 720 is the nearer even number, so the rule cuts down and doesn't round.
  // 1080x1920 gives 405, which is odd, so 404.
  const Case kCases[] = {{1920, 1080, std::pair(1280U, 720U)},
                         {2560, 1080, std::pair(1706U, 720U)},
                         {1000, 1000, std::pair(720U, 720U)},
                         {1000, 1001, std::pair(718U, 720U)},
                         {1080, 1920, std::pair(404U, 720U)},
                         {1280, 720, std::nullopt},
                         {640, 360, std::nullopt}};
  auto settings = studio_settings_default();
  // Were this scale to leak into the lighter encoder, the cases that expect no size would show it
  // as well as the scaled ones.
  settings.scale = std::array<std::uint32_t, 2>{1600, 900};  // the main picture's, never the lighter one's
  for (const auto& c : kCases) {
    EXPECT_EQ(lighter_encoder_settings(settings, Canvas{c.width, c.height, 30}, false).output_size, c.size)
        << c.width << "x" << c.height;
  }

  struct Rate {
    std::uint32_t kbps;
    bool b_frames, no_b_frames;
    std::uint32_t want_kbps;
    bool want_b_frames;
  };
  // 6000 is cut to the bound, 2500 lies under it and stays, and 3000 sits right on it. The last
  // two ask for no B-frames, once with the setting on and once with it off already.
  constexpr Rate kRates[] = {
      {6000, true, false, 3000, true}, {2500, true, true, 2500, false}, {3000, false, true, 3000, false}};
  for (const auto& r : kRates) {
    settings.video_kbps = r.kbps;
    settings.b_frames = r.b_frames;
    const auto encoder = lighter_encoder_settings(settings, Canvas{1920, 1080, 30}, r.no_b_frames);
    EXPECT_EQ(encoder.video_kbps, r.want_kbps) << r.kbps;
    EXPECT_EQ(encoder.b_frames, r.want_b_frames) << r.kbps;
    // The bound is for the picture alone: the sound's bitrate passes through as the settings have
    // it.
    EXPECT_EQ(encoder.audio_kbps, settings.audio_kbps);
  }
}

TEST(ExtraStreamTasks, OnlyTheVerticalStreamAsksForTheVodTrackAndNeitherCarriesQualities) {
  auto settings = studio_settings_default();
  for (const std::uint8_t track : {0, 2, 6}) {
    settings.twitch_vod_track = track;
    const auto lighter = extra_stream_request(settings, {}, false);
    const auto vertical = extra_stream_request(settings, {}, true);
    EXPECT_FALSE(lighter.vod);
    EXPECT_EQ(lighter.vod_track, track) << "the track's number is copied all the same";
    // Asking for the VOD track isn't enough: with track 0 the vertical stream goes without it,
    // while 2 and 6 turn it on.
    EXPECT_EQ(vertical.vod, track >= 2);
    EXPECT_EQ(vertical.vod_track, track);
    EXPECT_TRUE(lighter.qualities.empty() && vertical.qualities.empty());
  }
}

TEST(ExtraStreamTasks, NothingStartsWithoutTheStudioOrWithoutAVerticalPicture) {
  StudioState closed;
  // The address and key only fill the request here, as each call below has to return before any
  // output is made.
  const StreamStart start{"rtmp://127.0.0.1:1/live", "kv", {}};
  auto vertical = start_vertical_stream(closed, start);
  ASSERT_FALSE(vertical);
  EXPECT_EQ(vertical.error(), "Start the Studio first.");
  auto light = start_light_stream(closed, start);
  ASSERT_FALSE(light);
  EXPECT_EQ(light.error(), "Start the Studio first.");

  StudioState state;
  state.stage = std::make_unique<Stage>(new_collection_document());
  // A missing vertical picture isn't an error: the call succeeds and holds false. A caller has to
  // look at both, the expected for a refusal and the bool for whether something runs.
  auto none = start_vertical_stream(state, start);
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(*none) << "the vertical canvas is off";
  EXPECT_FALSE(state.vertical_stream_output);
}

// Two scenes share one colour source, so the scene's name is what tells the pictures apart: the
// program shows Main, the vertical canvas Tall.
constexpr std::string_view kVerticalCollection = R"({"current_program_scene":"Main","current_scene":"Main",
  "corvalith":{"vertical":{"on":true,"current_scene":"Tall","scene_order":[{"name":"Tall"}]}},
  "sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"Tall","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}}]})";

TEST(ExtraStreamTasks, BothExtraStreamsRunOnTheEngineAndASecondStartKeepsThem) {
  store::testing::TempFolder dir;
  // Nginx is declared after the folder it works in, so it is torn down first, while the folder
  // still exists.
  golive::testing::Nginx nginx(dir.path());
  ASSERT_TRUE(nginx.up());
  const std::string server = "rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app";

  StudioState state;
  // The lighter picture comes from this canvas: 1000 * 720 / 1002 = 718.56, cut to 718. The
  // vertical stream doesn't take its size from here and is expected at 1080x1920.
  state.stage = testing::stage_of(kVerticalCollection, Canvas{1000, 1002, 30});
  auto engine = running_engine(*state.stage);
  ASSERT_TRUE(engine) << to_text(engine.error());
  state.settings = studio_settings_default();
  state.settings->video_kbps = 6000;
  state.settings->b_frames = true;
  // The cap's 1000 lies under the lighter stream's own 3000, so a start logged at 3000 shows the
  // bitrate cap was left out while the B-frames mark still counted.
  state.stream_adjustments = StreamCap{.max_kbps = 1000, .no_b_frames = true};
  // Set up ahead of the starts, whose log lines are looked for further down.
  base::testing::LogCapture log("corvalith::studio");

  auto vertical = start_vertical_stream(state, {server, "skv", {}});
  ASSERT_TRUE(vertical) << vertical.error();
  ASSERT_TRUE(*vertical);
  ASSERT_TRUE(state.vertical_stream_output);
  auto shown = state.vertical_stream_output->engine_status();
  ASSERT_TRUE(shown);
  EXPECT_EQ(std::pair(shown->width, shown->height), std::pair(1080U, 1920U));
  EXPECT_EQ(shown->scene, "Tall");

  ASSERT_TRUE(start_light_stream(state, {server, "skl", {}}));
  ASSERT_TRUE(state.lighter_stream_output);
  auto light = state.lighter_stream_output->engine_status();
  ASSERT_TRUE(light);
  EXPECT_EQ(std::pair(light->width, light->height), std::pair(718U, 720U));
  EXPECT_TRUE(state.lighter_without_b_frames) << "the cap's mark is kept with the stream";
  EXPECT_TRUE(log.contains("info B-frames turned off for the lighter stream: a WebRTC (WHIP) destination"));
  EXPECT_TRUE(log.contains("info the Studio's lighter stream starts into Go live kbps=3000"))
      << "the cap's bitrate bound doesn't reach the lighter stream";

  // Running ones are kept: the engine's outputs are the same ones.
  const auto vertical_id = state.vertical_stream_output->id();
  const auto light_id = state.lighter_stream_output->id();
  // value_or(false) makes an error and a missing vertical picture fail alike.
  ASSERT_TRUE(start_vertical_stream(state, {server, "skv", {}}).value_or(false));
  ASSERT_TRUE(start_light_stream(state, {server, "skl", {}}));
  EXPECT_EQ(state.vertical_stream_output->id(), vertical_id);
  EXPECT_EQ(state.lighter_stream_output->id(), light_id);
  EXPECT_TRUE(state.vertical_stream_output->active());
  EXPECT_TRUE(state.lighter_stream_output->active());
  // No main stream or encode group was started in this test, so only the extra streams can make
  // this true.
  EXPECT_TRUE(any_stream_active(state));

  stop_vertical_stream(state);
  stop_light_stream(state);
  // The B-frames mark belongs to the lighter stream and has to go with it, or it would describe a
  // stream that no longer runs.
  EXPECT_FALSE(state.vertical_stream_output || state.lighter_stream_output || state.lighter_without_b_frames);
}

}  // namespace
}  // namespace corvalith::studio
