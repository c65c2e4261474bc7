/*
 * Runs the camera set-up against FakeCameraSystem, which stands in for the module folder, the
 * index and the consent tool, so no real module is touched. The tests follow the status through
 * install and load, then a full on and off round with the exact arguments, then the refusals with
 * their sentences.
 */
#include "studio/host/outputs/camera_every_app.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "studio/host/outputs/camera_system_testing.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
using testing::FakeCameraSystem;

TEST(CameraSetupStatus, IsPossibleWhenTheModuleIsInstalledOrLoadedAndOnWhenLoaded) {
  FakeCameraSystem fake;
  EXPECT_EQ(camera_setup_status(fake.system()), (VirtualCameraSetupStatus{false, false, false}));
  fake.install();
  EXPECT_EQ(camera_setup_status(fake.system()), (VirtualCameraSetupStatus{true, false, false}));
  fake.load();
  EXPECT_EQ(camera_setup_status(fake.system()), (VirtualCameraSetupStatus{true, true, false}));
  // The module is still loaded here but its index is missing, so being loaded must be enough to
  // make it possible.
  auto no_index = fake.system();
  no_index.module_index = fake.dir() / "missing.dep";
  EXPECT_EQ(camera_setup_status(no_index), (VirtualCameraSetupStatus{true, true, false}));
}

TEST(CameraForEveryApp, LoadsAndUnloadsTheModuleThroughTheConsentTool) {
  FakeCameraSystem fake;
  fake.install();
  auto on = register_camera_for_every_app(true, fake.system());
  ASSERT_TRUE(on) << on.error();
  EXPECT_EQ(*on, (VirtualCameraSetupStatus{true, true, false}));
  EXPECT_EQ(fake.args(),
            "/sbin/"
            "modprobe\nv4l2loopback\ndevices=1\nexclusive_caps="
            "1\ncard_label=Corvalith Camera\n");
  // Asked again while it is on, the tool runs again.
  std::filesystem::remove(fake.dir() / "args");
  // The record of arguments was removed just before, so ran() tells of this call and not the
  // earlier one.
  ASSERT_TRUE(register_camera_for_every_app(true, fake.system()));
  EXPECT_TRUE(fake.ran());

  auto off = register_camera_for_every_app(false, fake.system());
  ASSERT_TRUE(off) << off.error();
  EXPECT_EQ(*off, (VirtualCameraSetupStatus{true, false, false}));
  EXPECT_EQ(fake.args(), "/sbin/modprobe\n-r\nv4l2loopback\n");
  // Nothing to take away: no prompt.
  std::filesystem::remove(fake.dir() / "args");
  auto again = register_camera_for_every_app(false, fake.system());
  ASSERT_TRUE(again);
  EXPECT_FALSE(fake.ran());
}

TEST(CameraForEveryApp, EachRefusalHasItsSentenceAndChangesNothing) {
  struct Case {
    std::string answer;
    std::string text;
  };
  const Case cases[] = {
      {"126", "The system didn't allow it: the prompt was closed."},
      {"127",
       "The system couldn't ask for permission (not allowed, or no "
       "password prompt could be shown)."},
      {"1",
       "The system couldn't set up the camera for every app (modprobe "
       "said 1)."},
      {"sleep", "Setting up the camera took too long."},
  };
  for (const auto& c : cases) {
    // A new fake for each case keeps one answer's effects out of the next.
    FakeCameraSystem fake;
    fake.install();
    fake.answer(c.answer);
    auto system = fake.system();
    // Short enough that the "sleep" case runs into the limit quickly, where the default would hold
    // the test for two minutes.
    system.limit = 300ms;
    auto refused = register_camera_for_every_app(true, system);
    ASSERT_FALSE(refused) << c.answer;
    EXPECT_EQ(refused.error(), c.text);
    EXPECT_FALSE(camera_setup_status(system).every_app_on) << c.answer;
  }

  // Nothing is installed or loaded, so the request must be refused before the tool is started.
  FakeCameraSystem fake;
  auto missing = register_camera_for_every_app(true, fake.system());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "Corvalith Camera needs the v4l2loopback module: install it (the "
            "v4l2loopback-dkms package on Debian and "
            "Ubuntu), then try again.");
  EXPECT_FALSE(fake.ran());

  // The module has to be installed now, or the refusal above would come first and the missing tool
  // would never be tried.
  fake.install();
  auto system = fake.system();
  system.elevate = fake.dir() / "no-such-tool";
  auto unstarted = register_camera_for_every_app(true, system);
  ASSERT_FALSE(unstarted);
  // Only the opening is compared, because the text in the brackets comes from ChildProcess.
  EXPECT_TRUE(unstarted.error().starts_with("The system couldn't ask for permission (")) << unstarted.error();
}

}  // namespace
}  // namespace corvalith::studio
