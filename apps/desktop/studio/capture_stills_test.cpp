// The pickers' stills on the desktop: a display read from the X server of the
// test's own, answered again from the recent stills until the page asks for a
// fresh one, and a camera that can't be opened, with its reason.
#include "apps/desktop/studio/capture_stills.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/window/gtk_window_loop.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/text/base64.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

namespace cmd = studio::command;

// "w x h jpeg" of a still answer, or the answer's text (or error) instead.
std::string still_of(const studio::HostResult<json::Value>& answer) {
  if (!answer) return "error: " + answer.error();
  const auto* image = answer->contains("image") ? &(*answer)["image"] : nullptr;
  const std::string head = "data:image/jpeg;base64,";
  if (image == nullptr || !image->is_string() || !image->get<std::string>().starts_with(head)) {
    return json::value_to_text(*answer);
  }
  const auto bytes = base::decode_base64(image->get<std::string>().substr(head.size()));
  const bool jpeg = bytes && bytes->size() > 3 && bytes->substr(0, 3) == "\xFF\xD8\xFF";
  return json::value_to_text((*answer)["width"]) + " x " + json::value_to_text((*answer)["height"]) +
         (jpeg ? " jpeg" : " not a jpeg");
}

template <class T>
T run(async::Runtime& runtime, async::Task<T> task) {
  auto done = async::block_on(runtime.executor(), std::move(task));
  EXPECT_TRUE(done);
  return done ? std::move(*done) : T{};
}

TEST(CaptureStills, ADisplayStillIsTheScreenAndComesBackUntilAFreshOneIsAsked) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  async::Runtime runtime({.workers = 2});

  // The stills a host of the test's own reads, counted.
  auto stills = std::make_shared<StillState>();
  auto reads = std::make_shared<std::atomic<int>>(0);
  stills->readers.display = [reads](std::uint32_t index, std::uint32_t width) {
    ++*reads;
    return ziroraraz::take_display_still(index, width);
  };
  stills->readers.camera = [](const std::string& device, std::uint32_t width) {
    return ziroraraz::take_camera_still(device, width, {.camera_input = ziroraraz::v4l2_camera_input,
                                                        .cameras = [] { return std::vector<ziroraraz::CameraEntry>{}; }});
  };
  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    // Through the host as the routes reach it: the 1280 by 900 screen, 128 wide.
    auto a = still_of(run(runtime, host->run_command(cmd::ScreenStill{0, 128, false, false})));
    check(a == "128 x 90 jpeg", "the display through the host: " + a);
    a = still_of(run(runtime, host->run_command(cmd::DeviceStill{"monitor_capture", "monitor_id", json::Value(0), 4000, false})));
    check(a == "320 x 224 jpeg", "a display by its setting, at most 320 wide (the capture keeps sides even): " + a);
    a = still_of(run(runtime, host->run_command(cmd::DeviceStill{"monitor_capture", "monitor_id", json::Value("HDMI-1"), 64, false})));
    check(a == R"({"image":null})", "a display named by text: " + a);
    a = still_of(run(runtime, host->run_command(cmd::DeviceStill{"pulse_input_capture", "device_id", json::Value("default"), 64, false})));
    check(a == R"({"image":null})", "a sound device has no still: " + a);

    const auto display = [&](std::uint32_t w, bool fresh) {
      return still_of(run(runtime, run_command_on_window(*loop, studio::still_request(cmd::ScreenStill{0, w, false, fresh}), stills)));
    };
    a = display(100, false);
    check(a == "100 x 70 jpeg" && *reads == 1, "the first still: " + a);
    a = display(100, false);
    check(a == "100 x 70 jpeg" && *reads == 1, "the same still again, not read: " + a);
    a = display(100, true);
    check(a == "100 x 70 jpeg" && *reads == 2, "a fresh one is read: " + a);
    a = display(200, false);
    check(a == "200 x 140 jpeg" && *reads == 3, "another width is another still: " + a);

    // No camera here: the still fails with the camera's reason.
    auto cam = run(runtime, run_command_on_window(
                                *loop, *studio::still_request(cmd::DeviceStill{"v4l2_input", "device_id", json::Value("/dev/video9"), 64, false}),
                                stills));
    a = still_of(cam);
    check(a == "error: \"/dev/video9\"'s picture couldn't be made (that camera isn't connected)", "no camera: " + a);
  });
  EXPECT_EQ(failure, "");
  runtime.shutdown();
}

}  // namespace
}  // namespace corvalith::desktop
