/*
 * Runs save_screenshot on a temporary folder, with lambdas supplying a one-pixel picture and
 * taking the place of the PNG writer. A fixed stamp makes the file names predictable, and a
 * counter shared by pointer shows how often the writer ran. One test walks the numbering of names,
 * the other makes each step fail in turn.
 */
#include "studio/session/screenshot_save.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "store/testing/temp_folder.hpp"

namespace corvalith::studio {
namespace {

constexpr std::string_view kStamp = "2026-12-17 03-15-42";

PictureProducer a_picture() {
  return [] { return std::expected<Picture, std::string>(Picture{{0, 0, 0, 255}, 1, 1}); };
}

// The returned writer keeps the pointer, so the counter has to outlive it. Four bytes per pixel
// are expected: the 1 by 1 picture gives 1 * 1 * 4 = 4.
PngWriter writes_bytes(int* calls) {
  return [calls](const std::filesystem::path& p, std::span<const std::uint8_t> rgba, std::uint32_t w,
                 std::uint32_t h) -> std::expected<void, std::string> {
    ++*calls;
    EXPECT_EQ(rgba.size(), std::size_t{w} * h * 4);
    std::ofstream(p, std::ios::binary) << "png";
    return {};
  };
}

TEST(ScreenshotSave, NamesNeverMeetAndMissingFoldersAreMade) {
  store::testing::TempFolder dir;
  const auto folder = dir.path() / "shots" / "today";
  int calls = 0;
  auto first = save_screenshot(folder, a_picture(), writes_bytes(&calls), kStamp);
  ASSERT_TRUE(first) << to_text(first.error());
  EXPECT_EQ(first->filename(), "Screenshot 2026-12-17 03-15-42.png");
  // Made by hand, this file occupies candidate 2, so the next save has to step over both taken
  // names and land on 3.
  std::ofstream(folder / "Screenshot 2026-12-17 03-15-42 (2).png") << "taken";
  auto third = save_screenshot(folder, a_picture(), writes_bytes(&calls), kStamp);
  ASSERT_TRUE(third) << to_text(third.error());
  EXPECT_EQ(third->filename(), "Screenshot 2026-12-17 03-15-42 (3).png");
  // Two saves, two writer calls: trying a taken name must not run the writer.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(screenshot_stamp().size(), kStamp.size());
}

TEST(ScreenshotSave, FailuresLeaveNothingBehind) {
  store::testing::TempFolder dir;
  int calls = 0;
  const PictureProducer none = [] { return std::expected<Picture, std::string>(std::unexpect, "Start the Studio first."); };
  EXPECT_EQ(to_text(save_screenshot(dir.path() / "new", none, writes_bytes(&calls), kStamp).error()), "Start the Studio first.");
  // A failing producer must not even cause the folder to be made.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "new"));

  // A regular file where the folder should be makes creating the folder fail; the rest of the
  // message is the system's, so only its start is compared.
  std::ofstream(dir.path() / "file") << "x";
  auto not_a_folder = save_screenshot(dir.path() / "file", a_picture(), writes_bytes(&calls), kStamp);
  ASSERT_FALSE(not_a_folder);
  EXPECT_TRUE(to_text(not_a_folder.error()).starts_with("The screenshot folder couldn't be made: "))
      << to_text(not_a_folder.error());

  const PngWriter fails = [](const std::filesystem::path&, std::span<const std::uint8_t>, std::uint32_t,
                             std::uint32_t) -> std::expected<void, std::string> { return std::unexpected("disk full"); };
  EXPECT_EQ(to_text(save_screenshot(dir.path() / "shots", a_picture(), fails, kStamp).error()), "disk full");
  // The folder itself stays after a failed write; is_empty would throw if it were gone.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "shots"));
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace corvalith::studio
