// Thumbnails and screenshots drawn by the real engine on lavapipe, and the
// screenshot files written into a real folder.
#include "studio/host/reads/picture_task.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "studio/lifecycle/studio_texts.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// The fill is 64 by 36, the same size as the canvas open_state uses, and sits at the origin, so it
// covers the whole of "Main". "Tall" is listed under the vertical canvas, which gives its
// thumbnail another shape.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[
    {"name":"Red","id":1,"pos":{"x":0.0,"y":0.0},"align":5,"visible":true}]}},
  {"id":"scene","versioned_id":"scene","name":"Tall","settings":{"id_counter":0,"items":[]}}],
  "corvalith":{"vertical":{"on":true,"scene_order":[{"name":"Tall"}],"current_scene":"Tall"}}})";

// A folder that lives as long as the test's scope. The process id keeps parallel test runs apart,
// and the counter keeps folders within one run apart.
struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("corvalith-pictures-" + std::to_string(::getpid()) + "-" + std::to_string(next()++));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() {
    // The error code overload keeps remove_all from throwing out of the destructor over a file it
    // can't remove.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  static int& next() {
    static int n = 0;
    return n;
  }
};

// An open Studio whose recording folder is the one given. The folder isn't created here, so a test
// can pass one that doesn't exist yet.
StudioState open_state(const std::filesystem::path& record_folder) {
  StudioState s;
  s.stage = testing::stage_of(kCollection, Canvas{64, 36, 30});
  auto settings = studio_settings_default();
  settings.record_folder = record_folder.string();
  s.settings = settings;
  return s;
}

// A fixed local time, so file names can be compared exactly: at(23) is 2026-12-28 23:05:09, with
// the year counted from 1900 and the month from 0.
std::tm at(int hour) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 28;
  t.tm_hour = hour;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

TEST(PictureTask, ScreenshotNamesCountUpWhileTaken) {
  Folder dir;
  EXPECT_EQ(free_screenshot_path(dir.path, at(23)), dir.path / "Screenshot 2026-12-28 23-05-09.png");
  std::ofstream(dir.path / "Screenshot 2026-12-28 23-05-09.png") << "x";
  std::ofstream(dir.path / "Screenshot 2026-12-28 23-05-09 (2).png") << "x";
  // The plain name and " (2)" are both taken, so the count goes on to the first free number, 3.
  EXPECT_EQ(free_screenshot_path(dir.path, at(23)), dir.path / "Screenshot 2026-12-28 23-05-09 (3).png");
}

TEST(PictureTask, AClosedStudioTakesNoScreenshotOrThumbnail) {
  StudioState closed;
  EXPECT_EQ(screenshot_task(closed, command::Screenshot{{"Red", std::nullopt}, {}}).error(), texts::kStartStudioFirst);
  EXPECT_EQ(scene_thumbnail_task(closed, command::SceneThumbnail{"Main", 256}).error(), texts::kStartStudioFirst);
}

TEST(PictureTask, ThumbnailsKeepTheirCanvasShapeAndScreenshotsLandInTheRecordingFolder) {
  Folder dir;
  // Left uncreated on purpose: the first save has to make it.
  const auto folder = dir.path / "not yet there";
  auto state = open_state(folder);

  auto main = scene_thumbnail_task(state, command::SceneThumbnail{"Main", 10});
  ASSERT_TRUE(main) << main.error();
  EXPECT_EQ(main->width, 64U);  // never narrower
  // 64 wide on a 64 by 36 canvas gives a height of 36.
  EXPECT_EQ(main->height, 36U);
  auto tall = scene_thumbnail_task(state, command::SceneThumbnail{"Tall", 256});
  ASSERT_TRUE(tall) << tall.error();
  // A 9 by 16 shape at 256 wide is 256 × 16 / 9 = 455.1 high, kept as 455.
  EXPECT_EQ(tall->height, 455U);
  auto drawn = draw_scene_thumbnail(*main);
  ASSERT_TRUE(drawn) << drawn.error();
  EXPECT_TRUE((*drawn)["image"].get<std::string>().starts_with("data:image/png;base64,"));
  EXPECT_EQ(scene_thumbnail_task(state, command::SceneThumbnail{"Nowhere", 256}).error(),
            "There's no scene called \"Nowhere\".");

  auto shot = screenshot_task(state, command::Screenshot{{"Main", std::nullopt}, {}});
  ASSERT_TRUE(shot) << shot.error();
  auto saved = save_capture(*shot, at(10));
  ASSERT_TRUE(saved) << saved.error();
  const std::filesystem::path file = (*saved)["file"].get<std::string>();
  EXPECT_EQ(file, folder / "Screenshot 2026-12-28 10-05-09.png");
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // A PNG starts with one non-text byte followed by the letters "PNG", hence the offset of 1.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  // The item's source, checked against the name the page expects.
  auto item = screenshot_task(state, command::Screenshot{{"Main", 1}, "Red"});
  ASSERT_TRUE(item) << item.error();
  // Saved at the same second as the scene's screenshot above, so that name is taken and this one
  // gets " (2)".
  EXPECT_EQ((*save_capture(*item, at(10)))["file"], (folder / "Screenshot 2026-12-28 10-05-09 (2).png").string());
  EXPECT_FALSE(screenshot_task(state, command::Screenshot{{"Main", 1}, "Blue"}));
  // No source name is given here, so the refusal comes from looking up the item and not from the
  // name check.
  EXPECT_EQ(screenshot_task(state, command::Screenshot{{"Main", 7}, {}}).error(), "\"Main\" has no item 7.");
}

// The Studio shortcuts' screenshot: the program as it is on air, whole.
TEST(PictureTask, TheShortcutsScreenshotIsTheProgramAtTheCanvasSize) {
  StudioState closed;
  EXPECT_EQ(program_screenshot_task(closed).error(), texts::kStartStudioFirst);
  Folder dir;
  auto state = open_state(dir.path);
  auto shot = program_screenshot_task(state);
  ASSERT_TRUE(shot) << shot.error();
  auto picture = shot->draw();
  ASSERT_TRUE(picture) << to_text(picture.error());
  ASSERT_EQ(picture->width, 64U);
  ASSERT_EQ(picture->height, 36U);
  // Row 18, column 32 of a picture 64 wide, at 4 bytes a pixel: (18 × 64 + 32) × 4 = 4736. The
  // first three bytes there are red, green and blue.
  const auto* centre = &picture->bytes[(18 * 64 + 32) * 4];
  EXPECT_GT(centre[0], 200);  // Red fills the program scene
  EXPECT_LT(centre[1], 50);
  EXPECT_LT(centre[2], 50);
  // Draws a second time from the same request, which shows that a job can be run more than once.
  auto saved = save_capture(*shot, at(11));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ((*saved)["file"], (dir.path / "Screenshot 2026-12-28 11-05-09.png").string());
}

}  // namespace
}  // namespace corvalith::studio
