// Projectors of the desktop's Studio on a real GTK main loop under an Xvfb of the
// test's own: a projector is a window the engine draws the program (or one scene)
// into, read back from the X server; the list is saved as it changes, refusals open
// nothing, and the user's close, the page's close-all and the Studio's close each
// take the window away, and so does Escape in it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "apps/desktop/window/projector_window.hpp"
#include "base/async/runtime.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/session/projectors.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;
using testing::write_studio_file;

// "Main" shows red over its left half (the right half stays black); "Other" is blue.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Left",
   "settings":{"color":4278190335,"width":160,"height":180}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Blue",
   "settings":{"color":4294901760,"width":320,"height":180}},
  {"id":"scene","versioned_id":"scene","name":"Main",
   "settings":{"id_counter":1,"items":[{"name":"Left","id":1,"visible":true}]}},
  {"id":"scene","versioned_id":"scene","name":"Other",
   "settings":{"id_counter":1,"items":[{"name":"Blue","id":1,"visible":true}]}}]})";

constexpr unsigned long kRed = 0xFF0000;
constexpr unsigned long kBlue = 0x0000FF;
constexpr unsigned long kBlack = 0;

// Within a step or two of the colour: the picture goes through the card's colour space.
bool near_colour(unsigned long got, unsigned long want) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((got >> shift) & 0xFF);
    const int b = static_cast<int>((want >> shift) & 0xFF);
    if (a - b > 3 || b - a > 3) return false;
  }
  return true;
}

const std::string kProgramTitle = "Projector: what's on air";

template <typename F>
bool eventually(F&& done) {
  for (int i = 0; i < 150; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

unsigned long pixel_at(const testing::Xvfb& x, Window w, int px, int py) {
  XImage* img = XGetImage(x.display(), w, px, py, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return 0xFFFFFFFF;
  const auto p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};
Geometry geometry_of(const testing::Xvfb& x, Window w) {
  XWindowAttributes a{};
  if (XGetWindowAttributes(x.display(), w, &a) == 0) return {};
  return {a.x, a.y, a.width, a.height};
}

std::string saved_list(const std::filesystem::path& data) {
  if (!store::wait_for_saves(5s)) return "(saves still queued)";
  return store::testing::read_all(studio::projectors_path(data));
}

class DesktopProjectorsTest : public engine::testing::EngineTest {
 protected:
  void write_files(bool restore) {
    write_studio_file(data_.path(), store::LibraryKind::Collections, "untitled", kCollection);
    write_studio_file(
        data_.path(), store::LibraryKind::Profiles, "untitled",
        std::string(R"({"width":320,"height":180,"fps":30,"projector_restore":)") + (restore ? "true" : "false") + "}");
    store::save_studio_library(data_.path(), store::default_library());
    ASSERT_TRUE(store::wait_for_saves(5s));
  }

  // Runs `body` (the desktop Studio, the test's X display, the check) beside a GTK
  // loop under an Xvfb of the test's own; the first failed check's name, or empty.
  template <class Body>
  std::string with_projector_studio(bool restore, Body body) {
    testing::GtkOnXvfb gtk;
    if (!gtk.ready()) return "no Xvfb or no GTK";
    write_files(restore);
    auto loop = std::make_shared<GtkWindowLoop>();
    auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data_.path(), {}});
    std::string failure;
    testing::run_beside_gtk_main(*loop, [&] { body(*host, gtk.x(), testing::first_failure_into(failure)); });
    loop->end();
    return failure;
  }

  store::testing::TempFolder data_;
};

TEST(ProjectorWindowSize, AWindowedProjectorIs960WideAtThePicturesShape) {
  struct Case {
    std::uint32_t w, h, want_h;
  };
  constexpr Case kCases[] = {{1920, 1080, 540}, {1080, 1920, 1707}, {320, 180, 540}, {0, 0, 960}, {100000, 1, 1}};
  for (const auto& c : kCases) {
    EXPECT_EQ(windowed_projector_size(c.w, c.h), (std::pair<std::uint32_t, std::uint32_t>{960, c.want_h}))
        << c.w << "x" << c.h;
  }
}

TEST_F(DesktopProjectorsTest, ProjectorsShowTheirPicturesAndTheListIsSavedAsItChanges) {
  const auto failure = with_projector_studio(true, [&](DesktopStudio& host, const auto& x, auto check) {
    auto early = run(host.open_projector({.what = "program"}));
    check(!early && early.error() == "Start the Studio first.", "no projector before the Studio opens");
    auto opened = run(host.ensure_open());
    if (!check(opened && opened->open, "open")) return;

    auto program = run(host.open_projector({.what = "program"}));
    if (!check(program && (*program)["id"] == 1, "the program's projector is number 1")) return;
    const Window pw = x.top_level(kProgramTitle);
    if (!check(pw != None, "the program's window is shown")) return;
    const auto g = geometry_of(x, pw);
    check(g.width == 960 && g.height == 540, "a 16:9 canvas gives a 960 x 540 window");
    check(x.window_class(kProgramTitle) == "CorvalithProjector/CorvalithProjector", "the projector's class");
    // The canvas is scaled to the whole window: red left of the middle, black right of it.
    check(eventually([&] { return pixel_at(x, pw, 240, 270) == kRed; }), "the program's left half is red");
    check(pixel_at(x, pw, 720, 270) == kBlack, "the program's right half is black");

    auto scene = run(host.open_projector({.what = "source", .name = "Other"}));
    check(scene && (*scene)["id"] == 2, "the scene's projector is number 2");
    const Window sw = x.top_level("Projector: Other");
    check(sw != None && eventually([&] { return pixel_at(x, sw, 720, 270) == kBlue; }), "the scene shows alone");

    // A source that isn't a scene is shown alone, at its own picture's shape.
    auto alone = run(host.open_projector({.what = "source", .name = "Left"}));
    check(alone && (*alone)["id"] == 3, "the source's projector is number 3");
    const Window lw = x.top_level("Projector: Left");
    if (!check(lw != None, "the source's window is shown")) return;
    const auto lg = geometry_of(x, lw);
    check(lg.width == 960 && lg.height > lg.width, "a 160 x 180 picture gives a window taller than wide");
    check(eventually([&] { return pixel_at(x, lw, 480, lg.height / 2) == kRed && pixel_at(x, lw, 900, 40) == kRed; }),
          "the source fills its window");

    // Only the program's projector is kept for the next start.
    const auto listed = saved_list(data_.path());
    check(listed.find("\"program\"") != std::string::npos && listed.find("Other") == std::string::npos,
          "the saved list");

    struct Refusal {
      studio::ProjectorReq request;
      std::string says;
    };
    const Refusal refusals[] = {
        {{.what = "program", .screen = 1}, "The projector's window couldn't be made."},
        {{.what = "multiview", .screen = 1}, "The projector's window couldn't be made."},
    };
    for (const auto& r : refusals) {
      auto refused = run(host.open_projector(r.request));
      check(!refused && refused.error() == r.says, "refused: " + r.says);
    }
    auto unknown = run(host.open_projector({.what = "source", .name = "Nowhere"}));
    check(!unknown, "a name the collection lacks opens nothing");
    check(saved_list(data_.path()) == listed, "a refusal leaves the saved list as it was");

    check(run(host.close_projectors()).has_value(), "close all");
    check(eventually([&] {
            return !x.window_shown(kProgramTitle) && !x.window_shown("Projector: Other") &&
                   !x.window_shown("Projector: Left");
          }),
          "every projector's window is gone");
    check(saved_list(data_.path()) == "[]", "the saved list is empty");
    auto closed = run(host.close());
    check(closed && !closed->open, "closed");
  });
  EXPECT_EQ(failure, "");
}

// The pixels there, for a failure's message.
std::string seen_at(const testing::Xvfb& x, Window w, std::initializer_list<std::pair<int, int>> points) {
  std::string out;
  for (const auto& [px, py] : points) out += fmt::format("({},{})={:06x} ", px, py, pixel_at(x, w, px, py));
  return out;
}

// 960 x 540 with the big view on top: the program at (248.64, 6.48) and the two
// scene tiles below at x 14.04 and 483.24 from y 273.24, each 462.72 x 260.28,
// each inside a border 3 pixels wide. The points read are the middles of the
// borders: their edges blend with what lies beside them.
TEST_F(DesktopProjectorsTest, AMultiviewShowsTheProgramAndEveryScenesTileInItsBorder) {
  constexpr unsigned long kBorderRed = 0xD62828;  // the program, and the scene on air
  constexpr unsigned long kBorderGrey = 0x464646;
  constexpr unsigned long kBorderGreen = 0x28B450;
  const auto failure = with_projector_studio(false, [&](DesktopStudio& host, const auto& x, auto check) {
    if (!check(run(host.ensure_open()).has_value(), "open")) return;
    auto opened = run(host.open_projector({.what = "multiview"}));
    if (!check(opened.has_value(), "the multiview opens")) return;
    const Window w = x.top_level("Multiview");
    if (!check(w != None, "the multiview's window is shown")) return;
    const auto g = geometry_of(x, w);
    check(g.width == 960 && g.height == 540, "960 x 540 for a 16:9 canvas");
    check(eventually([&] { return near_colour(pixel_at(x, w, 247, 130), kBorderRed); }),
          "the program's red border " + seen_at(x, w, {{247, 130}, {320, 130}, {12, 400}, {481, 400}, {714, 400}}));
    check(eventually([&] { return near_colour(pixel_at(x, w, 481, 400), kBorderGrey); }), "the scene off air in grey");
    check(near_colour(pixel_at(x, w, 12, 400), kBorderRed), "the scene on air in red");
    check(near_colour(pixel_at(x, w, 714, 400), kBlue), "the tile shows its scene");
    check(near_colour(pixel_at(x, w, 130, 400), kRed) && pixel_at(x, w, 400, 400) == kBlack,
          "the scene on air, its left half red");
    check(near_colour(pixel_at(x, w, 320, 130), kRed) && pixel_at(x, w, 600, 130) == kBlack,
          "the program view shows the program");

    // Studio Mode on with "Other" in the preview: two big views side by side, the
    // preview (x 10.26) and the program (x 487.02), and the previewed tile green.
    namespace cmd = studio::command;
    check(run(host.run_command(cmd::SetStudioMode{true})).has_value(), "Studio Mode on");
    check(run(host.run_command(cmd::SetPreviewScene{"Other"})).has_value(), "Other in the preview");
    // The tile in green tells that the last change is drawn.
    check(eventually([&] { return near_colour(pixel_at(x, w, 481, 400), kBorderGreen); }),
          "the previewed scene's tile in green " + seen_at(x, w, {{481, 400}, {12, 400}, {8, 130}, {485, 130}}));
    // In Studio Mode the program is a copy of "Main": no tile is the engine's on-air scene.
    check(near_colour(pixel_at(x, w, 12, 400), kBorderGrey), "no scene tile on air");
    check(near_colour(pixel_at(x, w, 8, 130), kBorderGreen), "the preview's green border");
    check(near_colour(pixel_at(x, w, 485, 130), kBorderRed), "the program's red border beside it");
    check(near_colour(pixel_at(x, w, 100, 130), kBlue), "the preview shows the scene in it");
    check(run(host.close_projectors()).has_value(), "close all");
    check(eventually([&] { return !x.window_shown("Multiview"); }), "the multiview's window is gone");
  });
  EXPECT_EQ(failure, "");
}

TEST_F(DesktopProjectorsTest, AFullScreenProjectorCoversItsDisplay) {
  const auto failure = with_projector_studio(false, [&](DesktopStudio& host, const auto& x, auto check) {
    if (!check(run(host.ensure_open()).has_value(), "open")) return;
    auto full = run(host.open_projector({.what = "program", .screen = 0}));
    if (!check(full.has_value(), "opened on display 0")) return;
    const Window w = x.top_level(kProgramTitle);
    const auto g = geometry_of(x, w);
    check(g.x == 0 && g.y == 0 && g.width == 1280 && g.height == 900, "the window covers the 1280 x 900 display");
    // 16:9 in 1280 x 900: 1280 x 720 from y = 90.
    check(eventually([&] { return pixel_at(x, w, 320, 450) == kRed; }), "red on the left");
    check(pixel_at(x, w, 960, 450) == kBlack && pixel_at(x, w, 320, 40) == kBlack, "black right of and above it");
    check(run(host.close_projectors()).has_value(), "close all");
    // Without the restore setting nothing is written.
    check(!std::filesystem::exists(studio::projectors_path(data_.path())), "no saved list");
    check(run(host.close()).has_value(), "closed");
  });
  EXPECT_EQ(failure, "");
}

TEST_F(DesktopProjectorsTest, TheUsersCloseAndTheStudiosCloseTakeTheWindowAway) {
  const auto failure = with_projector_studio(true, [&](DesktopStudio& host, const auto& x, auto check) {
    if (!check(run(host.ensure_open()).has_value(), "open")) return;
    if (!check(run(host.open_projector({.what = "program"})).has_value(), "opened")) return;
    check(x.close_window(kProgramTitle), "the close button is pressed");
    check(eventually([&] { return !x.window_shown(kProgramTitle); }), "the user's close takes the window away");
    check(eventually([&] { return saved_list(data_.path()) == "[]"; }), "and the list is saved without it");

    auto again = run(host.open_projector({.what = "program"}));
    check(again && (*again)["id"] == 2, "numbers go on counting");
    // Escape in the window closes it as the close button does.
    XSetInputFocus(x.display(), x.top_level(kProgramTitle), RevertToParent, CurrentTime);
    x.press_chord({XK_Escape});
    check(eventually([&] { return !x.window_shown(kProgramTitle); }), "Escape takes the window away");

    auto third = run(host.open_projector({.what = "program"}));
    check(third && (*third)["id"] == 3, "a third one");
    check(x.window_shown(kProgramTitle), "shown again");
    auto closed = run(host.close());
    check(closed && !closed->open, "closed");
    check(eventually([&] { return !x.window_shown(kProgramTitle); }), "the Studio's close takes the window away");
    // Kept for the next start: closing the Studio doesn't empty the list.
    check(saved_list(data_.path()).find("\"program\"") != std::string::npos, "the list stays saved");
  });
  EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace corvalith::desktop
