// The Studio routes as a user reaches them: the real local server over the
// desktop's Studio host on a GTK main loop under an Xvfb of the test's own.
// A recording to MP4 takes chapter marks and a pause from the API, the program
// scene is switched, and the file's chapters read back with ffprobe; and a whole
// Studio session made of API requests alone, down to the recorded picture.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/json/json.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/server_shared.hpp"
#include "server/start/server_fixture.hpp"
#include "server/testing/peers.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

const std::string kCollection =
    R"({"current_program_scene":"Opening","current_scene":"Opening","scene_order":[{"name":"Opening"},{"name":"Main"}],)"
    R"("sources":[{"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",)"
    R"("settings":{"color":4278190335,"width":320,"height":180}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Opening","settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":0,"items":[]}}]})";

class DesktopStudioRoutesTest : public server::testing::ServerTest {
 protected:
  // The desktop's Studio host on a GTK loop of its own over a fresh data folder: the
  // collection above and a 320×180 MP4 profile recording into `recordings()`.
  void attach_studio() {
    testing::write_studio_file(data_.path(), store::LibraryKind::Collections, "untitled", kCollection);
    testing::write_studio_file(data_.path(), store::LibraryKind::Profiles, "untitled",
                               R"({"width":320,"height":180,"fps":30,"record_format":"mp4",)"
                               R"("record_remux":false,"record_folder":")" + recordings().string() + "\"}");
    store::save_studio_library(data_.path(), store::default_library());
    ASSERT_TRUE(store::wait_for_saves(5s));
    loop_ = std::make_shared<GtkWindowLoop>();
    host_ = std::make_shared<DesktopStudio>(loop_, studio::StudioContext{data_.path(), {}});
    engine::set_studio_host(*engine_, host_);
    token_ = session();
  }
  std::filesystem::path recordings() const { return data_.path() / "recordings"; }

  std::string ask(const std::string& method, const std::string& path, const std::string& body) const {
    return server::testing::curl_api(base_, token_, method, path, body);
  }

  // As at a quit: the window's loop, then the server and the engine.
  void end_all() {
    loop_->end();
    server_.serve_task.abort();
    engine::engine_shutdown(*engine_);
  }

  store::testing::TempFolder data_;
  std::shared_ptr<GtkWindowLoop> loop_;
  std::shared_ptr<DesktopStudio> host_;
  std::string token_;
};

TEST_F(DesktopStudioRoutesTest, ARecordingTakesChaptersAndAPauseFromTheApi) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());

  ASSERT_NO_FATAL_FAILURE(attach_studio());
  auto post = [&](const std::string& path, const std::string& body) { return ask("POST", path, body); };

  std::string failure;
  std::string recorded;
  testing::run_beside_gtk_main(*loop_, [&] {
    auto check = testing::first_failure_into(failure);
    auto opened = run(host_->ensure_open());
    if (!check(opened && opened->open, "open")) return;
    std::string a = post("/studio/engine/record/chapter", "{}");
    check(a == R"({"error":{"code":"studio_failed","hint":"Check the settings and try again.","message":"Nothing is recording."}} 422)",
          "a chapter with no recording: " + a);
    auto record = run(host_->set_recording(true));
    if (!check(record && record->is_object(), "record")) return;
    recorded = (*record)["file"].get<std::string>();
    a = post("/studio/engine/scenes/Main/current", "");
    check(a == " 204", "switch: " + a);
    std::this_thread::sleep_for(300ms);  // the marks fall at distinct moments
    // A mark needs the file's first frame, which a busy machine may be slow to write.
    a = post("/studio/engine/record/chapter", "{}");
    for (int i = 0; i < 200 && a.find("the recording hasn't started yet.") != std::string::npos; ++i) {
      std::this_thread::sleep_for(50ms);
      a = post("/studio/engine/record/chapter", "{}");
    }
    check(a == " 204", "the first mark: " + a);
    a = post("/studio/engine/record/pause", R"({"on":true})");
    check(a == " 204", "pause: " + a);
    a = post("/studio/engine/record/pause", R"({"on":false})");
    check(a == " 204", "resume: " + a);
    std::this_thread::sleep_for(300ms);
    a = post("/studio/engine/record/chapter", R"({"name":"  Questions  "})");
    check(a == " 204", "the named mark: " + a);
    for (int i = 0; i < 200; ++i) {
      auto status = run(host_->recording_status());
      if (status && status->is_object() && (*status)["seconds"].get<std::uint64_t>() >= 2) break;
      std::this_thread::sleep_for(50ms);
    }
    check(run(host_->set_recording(false)).has_value(), "stop");
    auto closed = run(host_->close());
    check(closed && !closed->open, "closed");
  });
  end_all();

  ASSERT_EQ(failure, "");
  const auto chapters = server::testing::run_command(
      "ffprobe -v error -show_entries chapter_tags=title -of csv=p=0 '" + recorded + "'");
  EXPECT_EQ(chapters.output, "Chapter 1\nQuestions\n") << recorded;
  ASSERT_TRUE(store::wait_for_saves(5s));
  const auto saved = json::parse_value(
      store::testing::read_all(store::studio_file_path(data_.path(), store::LibraryKind::Collections, "untitled")));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["current_program_scene"], "Main") << "the switch was saved with the collection";
}


// Nothing but requests: the Studio started, a new collection made and opened, a
// colour source added as an item and moved, a recording started and stopped; the
// file plays at the profile's size and its last picture has the colour where the
// item was moved to.
TEST_F(DesktopStudioRoutesTest, AStudioSessionOverTheApiAloneRecordsTheMovedItem) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());

  ASSERT_NO_FATAL_FAILURE(attach_studio());
  auto split = [](const std::string& answer) {
    const auto at = answer.rfind(' ');
    return std::pair(json::parse_value(answer.substr(0, at)), answer.substr(at + 1));
  };

  std::string failure;
  std::string recorded;
  testing::run_beside_gtk_main(*loop_, [&] {
    auto check = testing::first_failure_into(failure);
    auto a = ask("POST", "/studio/engine/start", "{}");
    if (!check(a.ends_with(" 200"), "start: " + a)) return;
    auto [made, made_status] = split(ask("POST", "/studio/engine/library/collections", R"({"name":"Flow"})"));
    if (!check(made_status == "201" && made && (*made)["id"] == "flow", "the new collection")) return;
    a = ask("PUT", "/studio/engine/library/collections/current", R"({"id":"flow"})");
    if (!check(a == R"({"id":"flow"} 200)", "open it: " + a)) return;
    auto [scenes, scenes_status] = split(ask("GET", "/studio/engine/scenes", ""));
    if (!check(scenes && (*scenes)["scenes"].size() == 1 && (*scenes)["scenes"][0]["name"] == "Main" &&
                   (*scenes)["scenes"][0]["items"] == 0,
               "the new collection's one empty scene"))
      return;
    a = ask("POST", "/studio/engine/scenes/Main/items",
            R"({"kind":"color_source_v3","name":"Block","settings":{"color":4278190335,"width":64,"height":48}})");
    auto [added, added_status] = split(a);
    if (!check(added_status == "201" && added && (*added)["item"]["name"] == "Block", "add: " + a)) return;
    const auto id = std::to_string((*added)["item"]["id"].get<std::int64_t>());
    auto [moved, moved_status] =
        split(ask("PUT", "/studio/engine/scenes/Main/items/" + id + "/box", R"({"x":200,"y":100,"w":64,"h":48})"));
    if (!check(moved_status == "200" && moved && (*moved)["frame"] == json::Value({64, 0, 0, 48, 200, 100}),
               "the item's frame after the move"))
      return;
    auto [record, record_status] = split(ask("POST", "/studio/engine/record", R"({"on":true})"));
    if (!check(record_status == "200" && record && (*record)["active"] == true, "record")) return;
    recorded = (*record)["file"].get<std::string>();
    std::this_thread::sleep_for(2s);
    a = ask("POST", "/studio/engine/record", R"({"on":false})");
    check(a.ends_with(" 200"), "stop: " + a);
  });
  end_all();
  ASSERT_EQ(failure, "");

  const auto probe = server::testing::run_command(
      "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -show_entries format=duration "
      "-of default=nw=1 '" + recorded + "'");
  EXPECT_NE(probe.output.find("width=320\nheight=180\n"), std::string::npos) << probe.output;
  const auto at = probe.output.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe.output;
  EXPECT_GT(std::stod(probe.output.substr(at + 9)), 1.0) << probe.output;
  // The last picture as RGB bytes: red inside the moved item, the empty canvas beside it.
  const auto frame = server::testing::run_command("ffmpeg -v error -sseof -0.3 -i '" + recorded +
                                                  "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
  ASSERT_EQ(frame.output.size(), 320U * 180 * 3);
  auto pixel = [&](int x, int y) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(frame.output.data()) + (y * 320 + x) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto inside = pixel(232, 124);
  EXPECT_GT(inside[0], 200);
  EXPECT_LT(inside[1], 50);
  EXPECT_LT(inside[2], 50);
  const auto outside = pixel(40, 40);
  EXPECT_LT(outside[0], 50) << "where the item was added, before the move";
}

}  // namespace
}  // namespace corvalith::desktop
