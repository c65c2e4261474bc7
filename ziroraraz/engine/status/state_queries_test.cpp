// The engine's small state queries through its handle, including the polled ones
// answering from the status board while the engine is busy.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

// Cam is shown twice, directly in Main and through Inner, and Red sits only inside the group Box.
// The nested, grouped and duplicate cases below depend on this layout.
constexpr std::string_view kDocument = R"({"current_program_scene":"Main","sources":[
  {"id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":8,"height":8}},
  {"id":"dshow_input","name":"Cam","settings":{"video_device_id":"cam0"}},
  {"id":"group","name":"Box","settings":{"items":[{"name":"Red","id":7}]}},
  {"id":"scene","name":"Inner","settings":{"items":[{"name":"Cam","id":1}]}},
  {"id":"scene","name":"Main","settings":{"items":[
    {"name":"Inner","id":1},{"name":"Box","id":2},{"name":"Cam","id":3}]}}]})";

class StateQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineServices services;
    // Without the watchdog, no background pass changes the sources between two checks.
    services.start_watchdog = false;
    services.audio_commands = [this](AudioCommand c) {
      // The test's own lock guards the counter, as the engine may send commands from a thread
      // other than the one calling sends().
      std::lock_guard g(lock);
      if (std::holds_alternative<audio_command::SetVerticalMeterSet>(c)) ++vertical_sends;
    };
    // Each open fails, which keeps Cam without a picture for the whole test.
    services.open_device = [](const SourceSpec&, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
      return std::unexpected(message_error("the camera isn't connected"));
    };
    engine = testing::start_small_engine(std::move(services), kDocument);
    ASSERT_TRUE(engine);
  }
  int sends() {
    std::lock_guard g(lock);
    return vertical_sends;
  }

  std::mutex lock;
  int vertical_sends = 0;
  // Declared last so it is destroyed first: the audio callback captures this fixture and uses the
  // lock and the counter above.
  std::unique_ptr<MediaEngine> engine;
};

TEST_F(StateQueries, ItemsSourcesAndTaps) {
  using R = MediaEngine::ItemReadiness;
  EXPECT_EQ(engine->item_source_ready("Main", 1), R::Ready) << "a nested scene is ready whatever it shows";
  EXPECT_EQ(engine->item_source_ready("Main", 7), R::Ready) << "found inside the group";
  EXPECT_EQ(engine->item_source_ready("Main", 3), R::NotReady) << "the camera has no picture";
  EXPECT_EQ(engine->item_source_ready("Main", 99), R::NoSuchItem);
  EXPECT_TRUE(engine->source_waiting_by_name("Cam"));
  EXPECT_FALSE(engine->source_waiting_by_name("Red"));
  EXPECT_FALSE(engine->source_waiting_by_name("Nobody"));
  EXPECT_EQ(engine->problem_sources(3'000'000'000), std::vector<std::string>{"Cam"})
      << "the camera shown twice is one problem; the colour has its picture";
  EXPECT_FALSE(engine->set_engine_item_transform("Main", 7, {})) << "an item inside a group is not the scene's own";

  auto items = engine->scene_items("Inner");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1U);
  // This changes only the copy; the engine sees it once it is put back on the next line.
  items->front().opacity = 0.5F;
  engine->put_scene_items("Inner", *items);
  EXPECT_EQ(engine->scene_items("Inner")->front().opacity, 0.5F);
  EXPECT_FALSE(engine->scene_items("Nowhere"));

  // Counted from here, because starting the engine may already have sent some.
  const int before = sends();
  engine->set_vertical_scene("Inner");
  engine->set_vertical_scene("Inner");
  EXPECT_EQ(sends(), before + 1) << "the same scene again sends nothing";
  engine->set_vertical_scene(std::nullopt);
  EXPECT_EQ(sends(), before + 2);

  const auto names = engine->scene_names();
  EXPECT_EQ(names, (std::vector<std::string>{"Inner", "Main"})) << "groups are left out";
  EXPECT_FALSE(engine->group_size_by_name("Inner")) << "a scene is not a group";
  const auto red = engine->source_entry_by_name("Red");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->id, *engine->source_id_by_name("Red"));
  EXPECT_FALSE(engine->source_entry_by_name("Nobody"));
  engine->remove_scene("Inner");
  EXPECT_FALSE(engine->scene_items("Inner"));

  auto tap = engine->start_frame_tap({.width = 16, .height = 8}, [](const Nv12Frame&, std::uint64_t) {});
  ASSERT_TRUE(tap);
  EXPECT_TRUE(engine->stop_frame_tap(*tap));
  // The first stop used up the tap, so stopping it again reports that there was nothing to stop.
  EXPECT_FALSE(engine->stop_frame_tap(*tap));
  // Red exists but is a colour source, not a frame-fed one, so the lookup gives null instead of a
  // feed.
  EXPECT_EQ(engine->frame_feed_of(*engine->source_id_by_name("Red")), nullptr);
}

TEST_F(StateQueries, PolledQueriesAnswerFromTheBoardWhileTheEngineIsBusy) {
  // With the lock free, the live state answers, and its error names the id. The board's error has
  // other words, which is how this test tells the two paths apart.
  EXPECT_EQ(engine_error_text(engine->output_status(42).error()), "there's no output 42");
  // Held to the end of the test, so each query below must take the board's path; one that waited
  // for this lock would hang the test.
  std::unique_lock busy(engine->shared()->lock);
  // Asked from another thread because trying a standard non-recursive mutex that the same thread
  // already holds is undefined behaviour.
  auto status = std::async(std::launch::async, [&] { return engine->output_status(42); }).get();
  EXPECT_EQ(engine_error_text(status.error()), "no such output");
  // This also shows that the board was filled before the lock was taken, since nothing can refresh
  // it from the state now.
  EXPECT_TRUE(std::async(std::launch::async, [&] { return engine->source_waiting_by_name("Cam"); }).get());
  EXPECT_FALSE(std::async(std::launch::async, [&] { return engine->source_waiting_by_name("Red"); }).get());
  EXPECT_EQ(std::async(std::launch::async, [&] { return engine->item_status_by_name("Red"); }).get(), "running");
}

}  // namespace
}  // namespace corvalith::ziroraraz
