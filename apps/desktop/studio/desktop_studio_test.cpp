// The engine drives the desktop's Studio host on a real GTK main loop under an
// Xvfb of the test's own: the Studio opens on a saved collection, records through
// the engine's client, refuses a collection switch while it records, and the file
// it wrote plays back whole (ffprobe).
#include "apps/desktop/studio/desktop_studio.hpp"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "apps/desktop/window/gtk_window_loop.hpp"
#include "base/async/runtime.hpp"
#include "base/log_redaction.hpp"
#include "engine/studio_host/library_change.hpp"
#include "engine/studio_host/outputs_guard.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/studio_recording.hpp"
#include "engine/studio_host/studio_status_view.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/xvfb.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

std::string collection(std::string_view scene) {
  return "{\"current_program_scene\":\"" + std::string(scene) + "\",\"current_scene\":\"" + std::string(scene) +
         "\",\"sources\":[{\"id\":\"color_source_v3\",\"versioned_id\":\"color_source_v3\",\"name\":\"Fill\","
         "\"settings\":{\"color\":4278190335,\"width\":320,\"height\":180}},"
         "{\"id\":\"scene\",\"versioned_id\":\"scene\",\"name\":\"" + std::string(scene) +
         "\",\"settings\":{\"id_counter\":1,\"items\":[{\"name\":\"Fill\",\"id\":1,\"visible\":true}]}}]}";
}

double played_seconds(const std::filesystem::path& file) {
  const std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char line[128] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = ::pclose(pipe);
  if (!read || status != 0) return -1;
  return std::atof(line);
}

std::string code_of(const engine::EngineError& e) {
  if (const auto* a = e.as<engine::EngineError::Action>()) return a->error.code;
  return engine::to_text(e);
}

class DesktopStudioTest : public engine::testing::EngineTest {};

TEST_F(DesktopStudioTest, TheEngineRecordsThroughTheHostAndTheGuardHoldsTheCollection) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  setenv("DISPLAY", x.name().c_str(), 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

  store::testing::TempFolder data;
  const auto recordings = data.path() / "recordings";
  auto library = store::default_library();
  library.collections.list.push_back(store::Entry{"second", "Second"});
  const auto first_file = store::studio_file_path(data.path(), store::LibraryKind::Collections, "untitled");
  std::filesystem::create_directories(first_file.parent_path());
  store::testing::write_plain(first_file, collection("Opening"));
  store::testing::write_plain(store::studio_file_path(data.path(), store::LibraryKind::Collections, "second"),
                              collection("Second act"));
  const auto profile = store::studio_file_path(data.path(), store::LibraryKind::Profiles, "untitled");
  std::filesystem::create_directories(profile.parent_path());
  store::testing::write_plain(profile, R"({"width":320,"height":180,"fps":30,"record_format":"mkv",)"
                                       R"("record_remux":false,"record_folder":")" +
                                           recordings.string() + "\"}");
  store::save_studio_library(data.path(), library);
  ASSERT_TRUE(store::wait_for_saves(5s));

  auto& eng = *engine_;
  // Before the desktop attaches its Studio, the engine says where the Studio runs.
  auto early = run(engine::studio_set_recording(eng, true));
  ASSERT_FALSE(early);
  EXPECT_EQ(code_of(early.error()), "studio_unavailable");
  EXPECT_FALSE(run(engine::studio_status(eng)).available);

  auto loop = std::make_shared<GtkWindowLoop>();
  engine::set_studio_host(eng, std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}}));

  std::string failure;
  std::filesystem::path file;
  std::thread caller([&] {
    auto check = [&](bool ok, std::string_view what) {
      if (!ok && failure.empty()) failure = what;
      return ok;
    };
    auto host = engine::studio_host_or_unavailable(eng);
    if (!check(host.has_value(), "the host is in the engine's slot")) return;
    auto opened = run((*host)->ensure_open());
    if (!check(opened && opened->open, "open")) return;
    check(run(engine::studio_status(eng)).running, "the status view sees it running");
    check(run(engine::refuse_while_outputs_active(eng, "scene collections")).has_value(), "idle before recording");

    auto record = run(engine::studio_set_recording(eng, true));
    if (!check(record && record->is_object(), "record")) return;
    file = (*record)["file"].get<std::string>();
    // Recorded for two seconds by the Studio's own clock.
    for (int i = 0; i < 200; ++i) {
      auto status = run((*host)->recording_status());
      if (status && status->is_object() && (*status)["seconds"].get<std::uint64_t>() >= 2) break;
      std::this_thread::sleep_for(50ms);
    }

    library.collections.current = "second";
    store::save_studio_library(data.path(), library);
    auto guarded = run(engine::begin_library_change(eng, "collections"));
    check(!guarded && code_of(guarded.error()) == "studio_busy", "the library change is refused while recording");
    if (!guarded) {
      const auto* a = guarded.error().as<engine::EngineError::Action>();
      check(a != nullptr && a->error.status == 409 &&
                a->error.message == "Stop streaming and recording before changing scene collections." &&
                a->error.hint == "Stop every active output first.",
            "the guard's texts");
    }
    // The Studio's own refusal, as the engine reads it.
    auto switched = run((*host)->switch_collection());
    check(!switched && code_of(engine::describe_studio_error(switched.error())) == "studio_busy",
          "the Studio refuses the switch itself");

    auto stopped = run(engine::studio_set_recording(eng, false));
    check(stopped.has_value(), "stop");
    auto held = run(engine::begin_library_change(eng, "collections"));
    check(held.has_value(), "the change may go on once nothing records");
    auto now = run((*host)->switch_collection());
    check(now && now->open, "switched after the recording");
    if (held) held->reset();
    auto closed = run((*host)->close());
    check(closed && !closed->open, "closed");
  });
  std::thread quit([&] {
    caller.join();
    (void)loop->post([] { gtk_main_quit(); });
  });
  gtk_main();
  quit.join();
  loop->end();

  ASSERT_EQ(failure, "");
  EXPECT_GT(played_seconds(file), 1.5);
  EXPECT_NE(store::testing::read_all(store::studio_file_path(data.path(), store::LibraryKind::Collections, "second"))
                .find("\"Second act\""),
            std::string::npos);
}

// The log the page reads never shows a key, also when a line of it came from
// before the written log masked keys.
TEST(DesktopStudioLog, TheShownLogIsRedactedAndToppedUpFromTheOlderLog) {
  store::testing::TempFolder data;
  std::filesystem::create_directories(data.path() / "logs");
  store::testing::write_plain(data.path() / "logs" / "corvalith.1.log", "older line\n");
  store::testing::write_plain(data.path() / "logs" / "corvalith.log",
                              "pushing rtmp://ingest.example/app/sk_9f8e7d6c\nthe key is abcdefgh12345678\n");
  async::Runtime runtime({.workers = 1});
  DesktopStudio host(std::make_shared<async::HeadlessWindowLoop>(), studio::StudioContext{data.path(), {}});
  auto shown = async::block_on(runtime.executor(), host.read_log(3));
  ASSERT_TRUE(shown && *shown);
  const std::string mask(base::kLogMask);
  EXPECT_EQ((**shown)["lines"], json::Value({"older line", "pushing rtmp://ingest.example/app/" + mask,
                                             "the key is " + mask}));
  std::filesystem::remove(data.path() / "logs" / "corvalith.log");
  auto missing = async::block_on(runtime.executor(), host.read_log(3));
  ASSERT_TRUE(missing);
  ASSERT_FALSE(*missing);
  EXPECT_TRUE(missing->error().starts_with("The log can't be read: "));
}

}  // namespace
}  // namespace corvalith::desktop
