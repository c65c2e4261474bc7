// Single sources recorded on their own through the desktop's Studio host on a real
// GTK main loop under an Xvfb of the test's own: two sources at once, one of them
// shown in no scene, each into its own file at its own picture size (ffprobe), beside
// the reads a diagnostics report and the live watch take of the same host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/json/json.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

// Fill is 320x180 and Card 160x96, so the picture size alone tells which source went into a file.
// Fill's name holds a colon and a slash on purpose for the file name check, and Card is in no
// scene's items.
constexpr std::string_view kCollection =
    R"({"current_program_scene":"Opening","current_scene":"Opening","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill: wide/left",)"
    R"("settings":{"color":4278190335,"width":320,"height":180}},)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Card",)"
    R"("settings":{"color":4278255360,"width":160,"height":96}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Opening",)"
    R"("settings":{"id_counter":1,"items":[{"name":"Fill: wide/left","id":1,"visible":true}]}}]})";

// "WIDTHxHEIGHT" of the file's first picture, as ffprobe reads it.
std::string picture_size(const std::filesystem::path& file) {
  // The single quotes keep a path with spaces as one argument, which the recordings need because
  // their names contain spaces. A path with a single quote in it would break the command.
  const std::string command =
      "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  // An empty string stands for any failure, so the comparison with the expected size fails instead
  // of the helper.
  if (pipe == nullptr) return {};
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  // The line is trimmed from its end, because the separator can be left behind after the last
  // value: "320x180x" with a newline becomes "320x180".
  std::string size = read ? line : "";
  while (!size.empty() && (size.back() == '\n' || size.back() == 'x')) size.pop_back();
  return size;
}

class DesktopSourceRecordingTest : public engine::testing::EngineTest {};

TEST_F(DesktopSourceRecordingTest, TwoSourcesRecordAtOnceEachIntoItsOwnFile) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  store::testing::TempFolder data;
  const auto recordings = data.path() / "recordings";
  testing::write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", std::string(kCollection));
  // The canvas size and the 44100 sample rate come back in the health check made before any Studio
  // opens, and record_folder is the parent that Fill's file must have.
  testing::write_studio_file(data.path(), store::LibraryKind::Profiles, "untitled",
                             R"({"width":320,"height":180,"fps":30,"record_format":"mkv","sample_rate":44100,)"
                             R"("record_remux":false,"record_folder":")" + recordings.string() + "\"}");
  store::save_studio_library(data.path(), store::default_library());
  // The host reads these files from disk, so the saves must be finished before it is created.
  ASSERT_TRUE(store::wait_for_saves(5s));
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});

  // These live outside the body because the checks run beside the GTK main loop, while the files
  // are measured only after that has returned.
  std::string failure;
  std::filesystem::path fill;
  std::filesystem::path card;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    // Before any Studio opened: the profile's settings, and nothing of an engine.
    auto health = run(host->health_snapshot());
    if (!check(health.has_value(), "health before opening")) return;
    // The canvas and sample rate must come from the saved profile here, as there is no engine yet
    // to ask: stats is null and the renderer empty.
    check((*health)["studio_running"] == false && (*health)["stats"].is_null() && (*health)["renderer"] == "" &&
              (*health)["canvas"] == "320x180" && (*health)["sample_rate"] == 44100,
          "health before opening: " + json::value_to_text(*health));
    auto notices = run(host->take_engine_notices());
    check(notices && notices->empty(), "no engine notices without a Studio");
    auto pages = run(host->take_source_notices());
    check(pages && *pages == json::Value::array(), "no web pages without a Studio");
    // The host drops what studio::set_stream_bitrate returns, so this proves only that the call
    // goes through without an open Studio.
    check(run(host->set_stream_bitrate(50)).has_value(), "auto quality is kept for the next starts");
    auto cpu = run(host->cpu_usage());
    check(cpu && cpu->is_number() && cpu->get<double>() >= 0 && cpu->get<double>() <= 100, "the processor's use");
    auto early = run(host->record_source("Card", true));
    check(!early && early.error() == "Start the Studio first.", "no source records before the Studio opens");

    if (!check(run(host->ensure_open()).has_value(), "open")) return;
    auto first = run(host->record_source("Fill: wide/left", true));
    if (!check(first && (*first)["file"].is_string(), "Fill records")) return;
    fill = (*first)["file"].get<std::string>();
    // The colon and the slash each become a dash, so "Fill: wide/left" gives a name beginning
    // "Fill- wide-left ". The space at the end shows that more follows the source's name.
    check(fill.parent_path() == recordings && fill.filename().string().starts_with("Fill- wide-left "),
          "the file's name: " + fill.string());
    // Starting a source that already records must neither fail nor open a second file.
    auto again = run(host->record_source("Fill: wide/left", true));
    check(again && (*again)["file"] == fill.string(), "a second start answers the same file");
    auto second = run(host->record_source("Card", true));
    if (!check(second && (*second)["file"].is_string(), "Card records beside it")) return;
    card = (*second)["file"].get<std::string>();
    check(card != fill, "each its own file");
    // Only single sources record at this point, so the flag has to count them as well as the main
    // recording.
    check(host->output_flags().recording, "the recording flag is up");

    health = run(host->health_snapshot());
    check(health && (*health)["studio_running"] == true && (*health)["stats"].is_object(),
          "health while the Studio runs");
    auto stats = run(host->stats());
    check(stats && (*stats)["source_records"].size() == 2, "the statistics list both recordings");
    (void)run(host->take_engine_notices());
    // The take before this one emptied whatever the starts had left, so an empty list here shows
    // that taking notices also removes them.
    notices = run(host->take_engine_notices());
    check(notices && notices->empty(), "a second take finds nothing new");

    // Two seconds of recording leave room for a slow start and still put both files over the one
    // second asked for below.
    std::this_thread::sleep_for(2s);
    auto stopped = run(host->record_source("Card", false));
    check(stopped && *stopped == json::Value({{"file", nullptr}}), "Card stops");
    stopped = run(host->record_source("Fill: wide/left", false));
    check(stopped && *stopped == json::Value({{"file", nullptr}}), "Fill stops");
    // A source that never recorded gets the same answer as a real stop, a null file and no error,
    // so callers may stop without asking first.
    stopped = run(host->record_source("Nobody", false));
    check(stopped && *stopped == json::Value({{"file", nullptr}}), "stopping what doesn't record still answers");
    check(!host->output_flags().recording, "nothing records now");
    check(run(host->close()).has_value(), "closed");
  });
  loop->end();
  // An ASSERT, because after a failed check the two paths may still be empty and measuring them
  // would only add misleading failures.
  ASSERT_EQ(failure, "");
  EXPECT_GT(testing::played_seconds(fill), 1.0);
  EXPECT_GT(testing::played_seconds(card), 1.0);
  EXPECT_EQ(picture_size(fill), "320x180");
  // Card is the telling case: its file has the source's own 160x96 and not the 320x180 canvas,
  // which Fill happens to match.
  EXPECT_EQ(picture_size(card), "160x96");
}

}  // namespace
}  // namespace corvalith::desktop
