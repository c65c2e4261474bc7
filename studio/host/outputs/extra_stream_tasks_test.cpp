// The Studio's extra streams on a real engine, pushing into nginx's RTMP
// module: the vertical canvas at its own size, the lighter stream at most 720
// lines high and 3,000 kbit/s; a start while one runs keeps it; the refusals
// before anything starts.
#include "studio/host/outputs/extra_stream_tasks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "golive/testing/nginx_rtmp.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/outputs/stream_stop_tasks.hpp"
#include "studio/lifecycle/collection_files.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(ExtraStreamTasks, TheLighterPictureIsAtMost720LinesAtTheCanvasShapeWithAnEvenWidth) {
  struct Case {
    std::uint32_t width, height, want_width, want_height;
  };
  constexpr Case kCases[] = {{1920, 1080, 1280, 720}, {2560, 1440, 1280, 720}, {1000, 1001, 718, 720},
                             {1280, 720, 1280, 720},  {640, 360, 640, 360},    {1080, 1920, 404, 720}};
  for (const auto& c : kCases) {
    EXPECT_EQ(light_stream_size(c.width, c.height), std::pair(c.want_width, c.want_height))
        << c.width << "x" << c.height;
  }
}

TEST(ExtraStreamTasks, NothingStartsWithoutTheStudioOrWithoutAVerticalPicture) {
  StudioState closed;
  const StreamStart start{"rtmp://127.0.0.1:1/live", "kv", {}};
  auto vertical = start_vertical_stream(closed, start);
  ASSERT_FALSE(vertical);
  EXPECT_EQ(vertical.error(), "Start the Studio first.");
  auto light = start_light_stream(closed, start);
  ASSERT_FALSE(light);
  EXPECT_EQ(light.error(), "Start the Studio first.");

  StudioState state;
  state.stage = std::make_unique<Stage>(new_collection_document());
  auto none = start_vertical_stream(state, start);
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(*none) << "the vertical canvas is off";
  EXPECT_FALSE(state.vertical_output);
}

constexpr std::string_view kVerticalCollection = R"({"current_program_scene":"Main","current_scene":"Main",
  "corvalith":{"vertical":{"on":true,"current_scene":"Tall","scene_order":[{"name":"Tall"}]}},
  "sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}},
  {"id":"scene","versioned_id":"scene","name":"Tall","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}}]})";

TEST(ExtraStreamTasks, BothExtraStreamsRunOnTheEngineAndASecondStartKeepsThem) {
  store::testing::TempFolder dir;
  golive::testing::Nginx nginx(dir.path());
  ASSERT_TRUE(nginx.up());
  const std::string server = "rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app";

  StudioState state;
  state.stage = testing::stage_of(kVerticalCollection, Canvas{1000, 1002, 30});
  auto engine = running_engine(*state.stage);
  ASSERT_TRUE(engine) << to_text(engine.error());
  state.settings = studio_settings_default();
  state.settings->video_kbps = 6000;
  state.settings->b_frames = true;
  state.stream_adjustments = StreamCap{.no_b_frames = true};

  auto vertical = start_vertical_stream(state, {server, "skv", {}});
  ASSERT_TRUE(vertical) << vertical.error();
  ASSERT_TRUE(*vertical);
  ASSERT_TRUE(state.vertical_output);
  auto shown = state.vertical_output->engine_status();
  ASSERT_TRUE(shown);
  EXPECT_EQ(std::pair(shown->width, shown->height), std::pair(1080U, 1920U));
  EXPECT_EQ(shown->scene, "Tall");

  ASSERT_TRUE(start_light_stream(state, {server, "skl", {}}));
  ASSERT_TRUE(state.light_output);
  auto light = state.light_output->engine_status();
  ASSERT_TRUE(light);
  EXPECT_EQ(std::pair(light->width, light->height), std::pair(718U, 720U));
  EXPECT_TRUE(state.light_without_b_frames) << "the cap's mark is kept with the stream";

  // Running ones are kept: the engine's outputs are the same ones.
  const auto vertical_id = state.vertical_output->id();
  const auto light_id = state.light_output->id();
  ASSERT_TRUE(start_vertical_stream(state, {server, "skv", {}}).value_or(false));
  ASSERT_TRUE(start_light_stream(state, {server, "skl", {}}));
  EXPECT_EQ(state.vertical_output->id(), vertical_id);
  EXPECT_EQ(state.light_output->id(), light_id);
  EXPECT_TRUE(state.vertical_output->active());
  EXPECT_TRUE(state.light_output->active());
  EXPECT_TRUE(any_stream_active(state));

  stop_vertical_stream(state);
  stop_light_stream(state);
  EXPECT_FALSE(state.vertical_output || state.light_output || state.light_without_b_frames);
}

}  // namespace
}  // namespace corvalith::studio
