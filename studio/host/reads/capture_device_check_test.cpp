#include "studio/host/reads/capture_device_check.hpp"

#include <gtest/gtest.h>

#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

constexpr std::string_view kCollection = R"({"current_scene":"Main","scene_order":[{"name":"Main"}],"sources":[
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"items":[]}},
  {"id":"v4l2_input","versioned_id":"v4l2_input","name":"Cam","settings":{"device_id":"/dev/video9"}}]})";

DeviceCheckInputs camera(std::string device) {
  json::Value value(device);
  return {.kind = "v4l2_input", .key = "device_id", .value = value,
          .settings = json::Value{{"device_id", value}}, .width = 240};
}

bool engine_running(Stage& stage) {
  auto cell = stage.engine.read();
  return cell && **cell;
}

TEST(CaptureDeviceCheck, WithoutAStudioOrAnEngineNothingHoldsTheDevice) {
  StudioState state;
  auto closed = capture_device_check(state, camera("/dev/video9"));
  EXPECT_FALSE(closed.held);
  EXPECT_FALSE(closed.job);
  // The collection names the camera, but no engine runs it: the device is free, and
  // the check starts no engine of its own.
  state.stage = testing::stage_of(kCollection);
  auto idle = capture_device_check(state, camera("/dev/video9"));
  EXPECT_FALSE(idle.held);
  EXPECT_FALSE(idle.job);
  EXPECT_FALSE(engine_running(*state.stage));
}

TEST(CaptureDeviceCheck, ACameraTheRunningCollectionHoldsIsNotOpenedAgain) {
  StudioState state;
  state.stage = testing::stage_of(kCollection, {64, 36, 30});
  ASSERT_TRUE(running_engine(*state.stage));
  // The collection's camera shows nothing here (there is no such device): held.
  auto held = capture_device_check(state, camera("/dev/video9"));
  EXPECT_TRUE(held.held);
  EXPECT_FALSE(held.job);
  // Matched by the camera's identity setting even when asked through another key.
  auto by_identity = capture_device_check(state, {.kind = "v4l2_input", .key = "device", .value = json::Value("x"),
                                                  .settings = json::Value{{"device_id", "/dev/video9"}}, .width = 64});
  EXPECT_TRUE(by_identity.held);
  auto other = capture_device_check(state, camera("/dev/video3"));
  EXPECT_FALSE(other.held);
  EXPECT_FALSE(other.job);
  // No camera kind: the first two checks don't look at the collection.
  auto not_camera = capture_device_check(state, {.kind = "ffmpeg_source", .key = "device_id",
                                                 .value = json::Value("/dev/video9"),
                                                 .settings = json::Value{{"device_id", "/dev/video9"}}, .width = 64});
  EXPECT_FALSE(not_camera.held);
  EXPECT_FALSE(not_camera.job);
}

}  // namespace
}  // namespace corvalith::studio
