// Encode groups through the desktop's Studio host on a real GTK main loop under an
// Xvfb of the test's own: the Studio's picture encoded into a go-live hub, whose
// key frames the hub counts and whose pictures are the group's size; the same
// record again passes over the running encode, a changed one restarts it, the
// bitrate steps and the group's shape reads back, and closing ends the hub's stream.
#include "apps/desktop/studio/desktop_studio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/testing/test_engine.hpp"
#include "golive/flv/video_tag.hpp"
#include "golive/hub/media_hub.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCollection =
    R"({"current_program_scene":"Live","current_scene":"Live","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",)"
    R"("settings":{"color":4278190335,"width":320,"height":180}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Live",)"
    R"("settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true}]}}]})";

// The canvas is 320x180 at 30 fps; the group encodes half of it at half the rate.
golive::EncodeGroup small_main(std::uint32_t kbps) {
  return {.name = "main", .quality = {.width = 160, .height = 90, .fps = 15, .kbps = kbps, .audio_kbps = 128}};
}

template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::uint64_t keyframes(const golive::MediaHub& hub) { return hub.keyframes().get(); }

// The picture size the hub's sequence header gives, as the encoder wrote it.
std::optional<std::pair<std::uint32_t, std::uint32_t>> encoded_size(golive::MediaHub& hub) {
  const auto header = golive::subscribe_hub(hub).video_header;
  if (!header) return std::nullopt;
  return golive::avc_picture_size(*header);
}

class DesktopEncodeGroupsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testing::write_studio_file(data_.path(), store::LibraryKind::Collections, "untitled", kCollection);
    testing::write_studio_file(data_.path(), store::LibraryKind::Profiles, "untitled",
                               R"({"width":320,"height":180,"fps":30,"keyframe_s":1})");
    store::save_studio_library(data_.path(), store::default_library());
    ASSERT_TRUE(store::wait_for_saves(5s));
  }

  store::testing::TempFolder data_;
};

TEST_F(DesktopEncodeGroupsTest, AGroupEncodesTheStudiosPictureIntoItsHub) {
  testing::GtkOnXvfb gtk;
  if (!gtk.ready()) GTEST_SKIP() << "no Xvfb or no GTK";
  auto loop = std::make_shared<GtkWindowLoop>();
  auto shared_host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data_.path(), {}});
  auto& host = *shared_host;
  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    auto hub = golive::new_media_hub();
    auto early = run(host.open_encode_group(small_main(400), hub));
    check(!early && early.error() == "Start the Studio first.", "no Studio open");
    check(hub.use_count() == 1, "a refused open lets the hub go");
    if (!check(run(host.ensure_open()).has_value(), "open")) return;

    auto opened = run(host.open_encode_group(small_main(400), hub));
    if (!check(opened && *opened == true, "the group opens")) return;
    check(wait_until([&] { return keyframes(*hub) >= 3; }, 30s), "the hub counts the encode's key frames");
    check(encoded_size(*hub) == std::pair<std::uint32_t, std::uint32_t>{160, 90}, "the pictures are the group's size");
    auto status = run(host.group_status());
    check(status && status->is_object() && (*status)["active"] == true, "the group carries the main stream");

    auto info = run(host.encode_group_info("main"));
    check(info && *info == small_main(400).quality, "the group's shape reads back");
    auto none = run(host.encode_group_info("other"));
    check(none && !*none, "an unknown group has no shape");

    // The plan again, unchanged: the running encode keeps its hub, the new one stays idle.
    auto spare = golive::new_media_hub();
    const auto generation = hub->stream_state().get().generation;
    auto again = run(host.open_encode_group(small_main(400), spare));
    check(again && *again == true, "the same record again");
    check(spare.use_count() == 1 && !spare->stream_state().get().active, "the second hub isn't fed");
    check(hub->stream_state().get() == golive::StreamState{generation, true}, "the first encode goes on");

    auto stepped = run(host.set_group_bitrate("main", 50));
    check(stepped && *stepped == true, "the bitrate steps down");
    auto unknown = run(host.set_group_bitrate("other", 50));
    check(unknown && *unknown == false, "an unknown group takes no step");

    // Another bitrate in the plan: the old encode ends and a new one begins in the hub.
    auto changed = run(host.open_encode_group(small_main(600), hub));
    check(changed && *changed == true, "the changed record opens");
    check(hub->stream_state().get() == golive::StreamState{generation + 1, true}, "a new encode feeds the hub");
    const auto before = keyframes(*hub);
    check(wait_until([&] { return keyframes(*hub) >= before + 2; }, 30s), "the new encode's key frames arrive");
    auto reread = run(host.encode_group_info("main"));
    check(reread && *reread && (*reread)->kbps == 600, "the new shape reads back");

    check(run(host.close_encode_group("main")).has_value(), "close");
    check(!hub->stream_state().get().active, "closing ends the hub's stream");
    auto gone = run(host.encode_group_info("main"));
    check(gone && !*gone, "no group is left");
    check(run(host.close_encode_group("main")).has_value(), "closing an unknown group is no error");
    auto idle = run(host.group_status());
    check(idle && idle->is_null(), "nothing streams any more");
    check(wait_until([&] { return hub.use_count() == 1; }, 5s), "the Studio holds no share of the hub");
    (void)run(host.close());
  });
  loop->end();
  EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace corvalith::desktop
