// The desktop's subject finder for vertical clips finds nothing: a vertical
// clip's follow analysis ends without a crop path, so the copy keeps the whole
// picture over a blurred copy of itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/vertical_follow.hpp"
#include "engine/testing/test_engine.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

class DesktopClipReframeTest : public engine::testing::EngineTest {};

TEST_F(DesktopClipReframeTest, NoFrameHasASubjectSoNoCropPathIsFound) {
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());
  const auto clip = dir_.path() / "wide.mp4";
  ASSERT_EQ(
      ziroraraz::testing::run_command("/usr/bin/ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-f",
                                                          "lavfi", "-i", "testsrc=size=640x360:rate=30:duration=2",
                                                          "-c:v", "libx264", "-preset", "ultrafast", clip.string()})
          .code,
      0);
  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{dir_.path(), {}});
  engine::set_studio_host(*engine_, host);

  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto check = testing::first_failure_into(failure);
    auto answer = run(host->clip_reframe_assist(
        std::vector<std::vector<std::uint8_t>>(3, std::vector<std::uint8_t>(320 * 180 * 4)), 320, 180));
    check(answer && *answer == std::vector<std::optional<float>>(3), "one empty answer per frame");
    base::testing::LogCapture log;
    check(run(engine::find_follow_path(*engine_, "/usr/bin/ffmpeg", clip)) == std::nullopt, "no crop path");
    check(!log.contains("blurred behind"), "finding nothing is no failure");
  });
  loop->end();
  ASSERT_EQ(failure, "");
}

}  // namespace
}  // namespace corvalith::desktop
