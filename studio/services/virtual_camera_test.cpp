#include "studio/services/virtual_camera.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "camshare/camera_feed.hpp"
#include "camshare/camera_layout.hpp"
#include "studio/services/services_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(VirtualCamera, SizeAndRateFollowTheCanvas) {
  struct Size {
    std::uint32_t w, h;
    CameraSize want;
  };
  const Size sizes[] = {{2560, 1440, {1920, 1080}}, {3440, 1440, {1920, 804}}, {1080, 1920, {608, 1080}},
                        {1280, 720, {1280, 720}},   {1365, 767, {1364, 766}},  {0, 0, {1920, 1080}},
                        {1, 1, {2, 2}}};
  for (const auto& c : sizes) EXPECT_EQ(camera_size(c.w, c.h), c.want) << c.w << "x" << c.h;
  struct Rate {
    std::uint32_t fps;
    CameraRate want;
  };
  const Rate rates[] = {{0, {1, 1}},   {1, {1, 1}},   {30, {1, 30}},  {31, {2, 15}},  {60, {2, 30}},
                        {61, {3, 20}}, {120, {4, 30}}, {144, {5, 28}}, {240, {8, 30}}, {25, {1, 25}}};
  for (const auto& c : rates) EXPECT_EQ(camera_rate(c.fps), c.want) << c.fps;
}

// A 60 fps canvas of one blue colour: the camera takes every second frame, and a
// reader in the role of another program sees them fresh, then stopped.
TEST(VirtualCamera, TheProgramReachesAReaderOfTheSharedMemory) {
  const std::string section = "Local\\CorvalithCameraStudioTest" + std::to_string(::getpid());
  set_camera_section_name_for_tests(section);
  auto engine = testing::engine_showing(R"({"current_program_scene":"Main","sources":[
    {"id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":64,"height":36}},
    {"id":"scene","name":"Main","settings":{"items":[{"name":"Blue","id":1}]}}]})",
                                        64, 36, 60);
  ASSERT_TRUE(engine);
  auto camera = start_virtual_camera(engine, std::nullopt, 64, 36, 60);
  ASSERT_TRUE(camera) << camera.error();
  EXPECT_EQ(camera->size(), (CameraSize{64, 36}));

  camshare::Feed reader([&] { return camshare::open_camera_memory(section, false); });
  std::vector<std::uint8_t> out(64 * 36 * 3 / 2);
  camshare::ReadOutcome got = camshare::Placeholder{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::holds_alternative<camshare::Placeholder>(got) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    got = reader.read(camshare::now_ms(), 64, 36, camshare::PixelKind::Nv12, out);
  }
  ASSERT_TRUE(std::holds_alternative<camshare::Live>(got));
  const auto info = reader.peek(camshare::now_ms());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->rate_num, 30U);
  // Blue in limited-range BT.709: luma about 32, U high, V low.
  EXPECT_NEAR(out[0], 32, 12);
  EXPECT_GT(out[64 * 36], 200);
  EXPECT_LT(out[64 * 36 + 1], 130);

  *camera = VirtualCameraHandle();  // stopped
  auto section_now = camshare::open_camera_memory(section, false);
  EXPECT_FALSE(section_now);  // the name is gone with the last frame
  set_camera_section_name_for_tests(camshare::kDirectShowSection);
}

TEST(VirtualCamera, AStoppedStudioRefusesTheCamera) {
  set_camera_section_name_for_tests("Local\\CorvalithCameraGone" + std::to_string(::getpid()));
  std::weak_ptr<ziroraraz::MediaEngine> gone;
  EXPECT_EQ(start_virtual_camera(gone, std::nullopt, 1920, 1080, 30).error(), "The Studio isn't running.");
  set_camera_section_name_for_tests(camshare::kDirectShowSection);
}

}  // namespace
}  // namespace corvalith::studio
