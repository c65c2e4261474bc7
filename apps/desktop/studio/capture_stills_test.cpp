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
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

namespace cmd = studio::command;

// "w x h jpeg" of a still answer, or the answer's text (or error) instead.
std::string still_of(const studio::HostResult<json::Value>& answer) {
  // Errors and answers without a picture come back as text, so one string comparison covers each
  // outcome.
  if (!answer) return "error: " + answer.error();
  const auto* image = answer->contains("image") ? &(*answer)["image"] : nullptr;
  const std::string head = "data:image/jpeg;base64,";
  if (image == nullptr || !image->is_string() || !image->get<std::string>().starts_with(head)) {
    return json::value_to_text(*answer);
  }
  const auto bytes = base::decode_base64(image->get<std::string>().substr(head.size()));
  // FF D8 FF are the bytes a JPEG file starts with; the length is checked before they are
  // compared.
  const bool jpeg = bytes && bytes->size() > 3 && bytes->substr(0, 3) == "\xFF\xD8\xFF";
  return json::value_to_text((*answer)["width"]) + " x " + json::value_to_text((*answer)["height"]) +
         (jpeg ? " jpeg" : " not a jpeg");
}

// Waits for the task on the calling thread. A task that doesn't finish is recorded as a failure
// and gives an empty T, so the checks after it can still run.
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
  // Atomic and shared because the reader runs on a blocking worker while the test compares the
  // count on its own thread.
  auto reads = std::make_shared<std::atomic<int>>(0);
  // Counts and then takes the real still, so the pictures are genuine and the count shows which
  // answers came from the cache.
  stills->readers.display = [reads](std::uint32_t index, std::uint32_t width) {
    ++*reads;
    return ziroraraz::take_display_still(index, width);
  };
  // The list of cameras is empty, so the result doesn't depend on what is plugged into the
  // machine.
  stills->readers.camera = [](const std::string& device, std::uint32_t width) {
    return ziroraraz::take_camera_still(device, width, {.camera_input = ziroraraz::v4l2_camera_input,
                                                        .cameras = [] { return std::vector<ziroraraz::CameraEntry>{}; }});
  };
  // Filled by the checks beside the GTK loop and compared once that is over; empty means they all
  // held.
  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    // Through the host as the routes reach it: the 1280 by 900 screen, 128 wide.
    auto a = still_of(run(runtime, host->run_command(cmd::ScreenStill{0, 128, false, false})));
    // The screen's proportions are kept: 128 * 900 / 1280 = 90.
    check(a == "128 x 90 jpeg", "the display through the host: " + a);
    a = still_of(run(runtime, host->run_command(cmd::DeviceStill{"monitor_capture", "monitor_id", json::Value(0), 4000, false})));
    // The 4000 asked for is cut to 320, which gives 320 * 900 / 1280 = 225, and 224 as the even
    // height.
    check(a == "320 x 224 jpeg", "a display by its setting, at most 320 wide (the capture keeps sides even): " + a);
    a = still_of(run(runtime, host->run_command(cmd::DeviceStill{"monitor_capture", "monitor_id", json::Value("HDMI-1"), 64, false})));
    // The same setting with the number 0 gave a picture; a text names no display here, which is an
    // empty answer and not an error.
    check(a == R"({"image":null})", "a display named by text: " + a);
    a = still_of(run(runtime, host->run_command(cmd::DeviceStill{"pulse_input_capture", "device_id", json::Value("default"), 64, false})));
    check(a == R"({"image":null})", "a sound device has no still: " + a);

    const auto display = [&](std::uint32_t w, bool fresh) {
      return still_of(run(runtime, run_command_on_window(*loop, studio::still_request(cmd::ScreenStill{0, w, false, fresh}), stills)));
    };
    a = display(100, false);
    // 100 * 900 / 1280 is 70.3, so 70 high. The count is 1 and not more because the stills taken
    // through the host above don't use these readers.
    check(a == "100 x 70 jpeg" && *reads == 1, "the first still: " + a);
    a = display(100, false);
    // The count stays at 1: cached_still answered before a permit or a worker was needed.
    check(a == "100 x 70 jpeg" && *reads == 1, "the same still again, not read: " + a);
    a = display(100, true);
    // A fresh request skips the look into the cache, so the reader runs although a recent still is
    // there.
    check(a == "100 x 70 jpeg" && *reads == 2, "a fresh one is read: " + a);
    a = display(200, false);
    // The width is part of what makes a still the same, so the one of 100 can't answer this: 200 *
    // 900 / 1280 is 140.6, made 140.
    check(a == "200 x 140 jpeg" && *reads == 3, "another width is another still: " + a);

    // No camera here: the still fails with the camera's reason.
    auto cam = run(runtime, run_command_on_window(
                                *loop, *studio::still_request(cmd::DeviceStill{"v4l2_input", "device_id", json::Value("/dev/video9"), 64, false}),
                                stills));
    a = still_of(cam);
    // The camera's own reason has to reach the page inside the message, not just the fact that it
    // failed.
    check(a == "error: \"/dev/video9\"'s picture couldn't be made (that camera isn't connected)", "no camera: " + a);
  });
  EXPECT_EQ(failure, "");
  runtime.shutdown();
}

// A camera the open collection captures is not opened a second time: the page is
// told to wait for the collection's source.
TEST(CaptureStills, ACameraTheCollectionHoldsIsNotOpenedAgain) {
  using namespace std::chrono_literals;
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  // The collection has one camera source on /dev/video9, shown by its only scene. The device has
  // to be the one asked for below, or the check would find nothing held.
  testing::write_studio_file(
      data.path(), store::LibraryKind::Collections, "untitled",
      R"({"current_program_scene":"Main","current_scene":"Main","scene_order":[{"name":"Main"}],"sources":[)"
      R"({"id":"v4l2_input","versioned_id":"v4l2_input","name":"Cam","settings":{"device_id":"/dev/video9"}},)"
      R"({"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,)"
      R"("items":[{"name":"Cam","id":1,"visible":true}]}}]})");
  testing::write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled", R"({"width":320,"height":180,"fps":30})");
  store::save_studio_library(data.path(), store::default_library());
  // The host reads these files when it opens, so the saves have to be finished before it is made.
  ASSERT_TRUE(store::wait_for_saves(5s));
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  async::Runtime runtime({.workers = 2});
  auto stills = std::make_shared<StillState>();
  auto opened_cameras = std::make_shared<std::atomic<int>>(0);
  // Stands in for the camera and always fails with "opened". That text and the count show that a
  // direct read was tried, and since failures aren't kept, each further try is counted too.
  stills->readers.camera = [opened_cameras](const std::string&, std::uint32_t) -> ziroraraz::EngineResult<ziroraraz::StillPicture> {
    ++*opened_cameras;
    return std::unexpected(ziroraraz::message_error("opened"));
  };
  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    const auto cam = [&](const char* device) {
      auto request = studio::still_request(cmd::DeviceStill{"v4l2_input", "device_id", json::Value(device), 64, false});
      return still_of(run(runtime, run_command_on_window(*loop, *request, stills)));
    };
    auto a = cam("/dev/video9");
    check(a == "error: \"/dev/video9\"'s picture couldn't be made (opened)", "closed, the camera is free: " + a);
    auto opened = async::block_on(runtime.executor(), host->ensure_open());
    // The remaining checks mean nothing without an open collection, so a failure here ends them.
    if (!check(opened && *opened && (*opened)->open, "open")) return;
    a = cam("/dev/video9");
    // The second try reached the reader as well: an open collection alone doesn't hold the device.
    check(*opened_cameras == 2, "open, but no engine runs the camera yet: " + a);
    // The engine starts when something of the collection is drawn.
    (void)async::block_on(runtime.executor(), host->run_command(cmd::Picture{{"Cam", std::nullopt}, 64, false, {}}));
    a = cam("/dev/video9");
    // Now the check reports the camera as held and the request ends there, so the count is still
    // 2.
    check(a == R"({"image":null,"waiting":true})" && *opened_cameras == 2, "held by the collection: " + a);
    a = cam("/dev/video3");
    // Only the held device is kept back. Another one goes on to the reader, which makes the count
    // 3.
    check(a == "error: \"/dev/video3\"'s picture couldn't be made (opened)" && *opened_cameras == 3, "another camera: " + a);
    (void)async::block_on(runtime.executor(), host->close());
  });
  EXPECT_EQ(failure, "");
  runtime.shutdown();
}

}  // namespace
}  // namespace corvalith::desktop
