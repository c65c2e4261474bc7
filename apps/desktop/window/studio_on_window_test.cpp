// The Studio's tasks run on the desktop's own GTK main loop, under an Xvfb of the
// test's own: a collection is opened, recorded, switched and closed from a caller
// thread, and the recordings, and the MP4 the first is remuxed to, play back to the
// end (ffprobe reads them whole); a quit while recording closes cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/window/gtk_window_loop.hpp"
#include "base/async/runtime.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/document/lookups.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/studio_task.hpp"
#include "studio/lifecycle/output_flags.hpp"
#include "studio/lifecycle/remux_job.hpp"
#include "studio/session/session_note.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;
using studio::StudioState;

std::string collection(std::string_view scene, std::uint32_t colour) {
  return "{\"current_program_scene\":\"" + std::string(scene) + "\",\"current_scene\":\"" + std::string(scene) +
         "\",\"sources\":[{\"id\":\"color_source_v3\",\"versioned_id\":\"color_source_v3\",\"name\":\"Fill\","
         "\"settings\":{\"color\":" + std::to_string(colour) + ",\"width\":320,\"height\":180}},"
         "{\"id\":\"scene\",\"versioned_id\":\"scene\",\"name\":\"" + std::string(scene) +
         "\",\"settings\":{\"id_counter\":1,\"items\":[{\"name\":\"Fill\",\"id\":1,\"visible\":true}]}}]}";
}

using testing::played_seconds;
using testing::write_studio_file;

TEST(StudioOnWindow, OpenRecordSwitchAndCloseOnTheGtkLoop) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());

  store::testing::TempFolder data;
  const auto recordings = data.path() / "recordings";
  auto library = store::default_library();
  library.collections.list.push_back(store::Entry{"second", "Second"});
  const auto second_file = store::studio_file_path(data.path(), store::LibraryKind::Collections, "second");
  write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", collection("Opening", 4278190335U));
  write_studio_file(data.path(), store::LibraryKind::Collections, "second", collection("Second act", 4278255360U));
  write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                    R"({"width":320,"height":180,"fps":30,"record_format":"mkv","record_folder":")" +
                        recordings.string() + "\"}");
  store::save_studio_library(data.path(), library);
  ASSERT_TRUE(store::wait_for_saves(5s));

  GtkWindowLoop loop;
  async::Runtime runtime({.workers = 2});
  const studio::StudioContext context{data.path(), {}};
  std::vector<std::filesystem::path> files;
  std::string failure;

  testing::run_beside_gtk_main(loop, [&] {
    auto task = [&](auto body) { return async::block_on(runtime.executor(), studio::run_studio_task(loop, body)); };
    auto check = testing::first_failure_into(failure);
    auto open = task([&](StudioState& s) { return studio::open_studio(s, context, {}); });
    if (!check(open && *open && **open && (**open)->open, "open")) return;
    auto record = task([](StudioState& s) { return studio::start_recording(s); });
    if (!check(record && *record && **record, "record")) return;
    files.push_back((***record)["file"].get<std::string>());
    std::this_thread::sleep_for(1500ms);

    // The library says the second collection now; the switch waits for the recording.
    library.collections.current = "second";
    store::save_studio_library(data.path(), library);
    auto refused = task([&](StudioState& s) { return studio::switch_collection(s, context); });
    check(refused && *refused && !**refused &&
              (**refused).error() == "Stop streaming and recording before changing scene collections.",
          "the switch while recording is refused");
    auto still = task([](StudioState& s) { return studio::program_scene(*s.stage); });
    check(still && *still && **still == "Opening", "the first collection stays open");

    (void)task([](StudioState& s) { return studio::stop_recording(s); });
    // The stopped Matroska file is remuxed to MP4 beside it, off the window's thread.
    for (int i = 0; i < 500 && !studio::remux_status()["done"].get<bool>(); ++i) std::this_thread::sleep_for(10ms);
    const auto remuxed = studio::remux_status();
    check(remuxed["done"].get<bool>() && remuxed["error"].is_null(), "the recording is remuxed");
    files.push_back(remuxed["to"].get<std::string>());
    auto switched = task([&](StudioState& s) { return studio::switch_collection(s, context); });
    if (!check(switched && *switched && **switched, "switch after the recording")) return;
    auto on_air = task([](StudioState& s) { return studio::program_scene(*s.stage); });
    check(on_air && *on_air && **on_air == "Second act", "the second collection is open");

    auto again = task([](StudioState& s) { return studio::start_recording(s); });
    if (!check(again && *again && **again, "record again")) return;
    files.push_back((***again)["file"].get<std::string>());
    std::this_thread::sleep_for(1500ms);

    // Close while recording: the outputs stop off the window's thread.
    auto outputs = task([](StudioState& s) { return studio::close_studio_outputs(s); });
    if (!check(outputs && *outputs && (*outputs)->size() == 1, "the recording is taken out")) return;
    check(studio::drain_studio_outputs(std::move(**outputs), 6s), "the recording stopped");
    auto closed = task([&](StudioState& s) { return studio::close_studio(s, context, false); });
    check(closed && *closed && !(**closed).open, "closed");
    check(store::wait_for_saves(10s), "saves finish");
  });
  loop.end();

  ASSERT_EQ(failure, "");
  ASSERT_EQ(files.size(), 3U);
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    EXPECT_GT(played_seconds(f), 0.8);
  }
  // The second collection was saved back at the switch and at the close.
  EXPECT_NE(store::testing::read_all(second_file).find("\"Second act\""), std::string::npos);
}

TEST(StudioOnWindow, AQuitWhileRecordingClosesCleanlyAndTheFilePlays) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", collection("Opening", 4278190335U));
  write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                    R"({"width":320,"height":180,"fps":30,"record_format":"mkv","record_remux":false,)"
                    R"("record_folder":")" +
                        (data.path() / "recordings").string() + "\"}");
  store::save_studio_library(data.path(), store::default_library());
  ASSERT_TRUE(store::wait_for_saves(5s));

  GtkWindowLoop loop;
  async::Runtime runtime({.workers = 2});
  const studio::StudioContext context{data.path(), {}};
  std::filesystem::path file;
  std::string failure;
  testing::run_beside_gtk_main(loop, [&] {
    auto task = [&](auto body) { return async::block_on(runtime.executor(), studio::run_studio_task(loop, body)); };
    auto check = testing::first_failure_into(failure);
    auto open = task([&](StudioState& s) { return studio::open_studio(s, context, {}); });
    if (!check(open && *open && **open && (**open)->open, "open")) return;
    auto record = task([](StudioState& s) { return studio::start_recording(s); });
    if (!check(record && *record && **record, "record")) return;
    file = (***record)["file"].get<std::string>();
    std::this_thread::sleep_for(1500ms);
  });
  ASSERT_EQ(failure, "");
  // As the program's quit does, on this thread once its main loop is over.
  loop.end();
  EXPECT_EQ(studio::output_flags() & studio::kRecordingRunning, studio::kRecordingRunning);
  // The deadline is the test's, not the program's 3 s: a loaded machine may stop the recording later.
  EXPECT_TRUE(desktop::close_studio_at_exit(context, {.drain = 30s, .saves = 10s}));
  EXPECT_EQ(studio::output_flags(), 0U);
  EXPECT_GT(played_seconds(file), 0.8);
  // A clean close takes the session note away.
  EXPECT_FALSE(std::filesystem::exists(studio::session_note_path(data.path())));
}

}  // namespace
}  // namespace corvalith::desktop
