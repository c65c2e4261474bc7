/*
 * Checks the name rules on plain strings, then the lookup on a real temporary folder holding a
 * clip, a text file, a directory and a link.
 */
#include "engine/clips/clip_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

namespace fs = std::filesystem;

TEST(ClipFileNames, ANameIsRefusedForTheFirstRuleItBreaks) {
  struct Case {
    std::string name;
    const char* reason;  // nullptr: usable
  };
  // 129 letters stay under the 200 bytes and fail on the limit of 128 characters. An extension
  // doesn't free a device name, and a superscript digit counts as its number, yet COM0 is usable.
  const Case cases[] = {
      {"Replay 2025-01-31.mp4", nullptr},
      {"", "it is empty or too long"},
      {std::string(129, 'a'), "it is empty or too long"},
      {" a.mp4", "no space or dot at the ends"},
      {"a.mp4.", "no space or dot at the ends"},
      {"a..mp4", "it has a character a file name can't have"},
      {"a/b.mp4", "it has a character a file name can't have"},
      {"a\u0085.mp4", "it has a character a file name can't have"},
      {"con.mp4", "it is a name Windows keeps"},
      {"LPT\u00b9.mkv", "it is a name Windows keeps"},
      {"COM0.mp4", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = check_clip_name(c.name);
    if (c.reason == nullptr) {
      EXPECT_TRUE(checked);
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().status, 400);
    EXPECT_EQ(checked.error().code, "bad_clip_name");
    EXPECT_EQ(checked.error().message, "That isn't a usable file name: " + std::string(c.reason) + ".");
  }
}

TEST(ClipFiles, OnlyAPlainClipFileInsideTheFolderIsFound) {
  store::testing::TempFolder dir;
  const fs::path folder = dir.path() / "clips";
  fs::create_directories(folder / "dir.mp4");
  // The capital extension is accepted, and the path found keeps the spelling of the id.
  std::ofstream(folder / "a.MP4") << "x";
  std::ofstream(folder / "notes.txt") << "x";
  std::ofstream(dir.path() / "outside.mp4") << "x";
  fs::create_symlink(dir.path() / "outside.mp4", folder / "link.mp4");
  EXPECT_EQ(find_clip_file(folder, "a.MP4"), folder / "a.MP4");
  // The ids stop at different steps: notes.txt at its extension, ../outside.mp4 at the name rules
  // although that file exists, and the other three at the look at the entry itself.
  for (const char* id : {"notes.txt", "dir.mp4", "link.mp4", "gone.mp4", "../outside.mp4"}) {
    SCOPED_TRACE(id);
    const auto found = find_clip_file(folder, id);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), clip_not_found_error());
  }
  EXPECT_EQ(ensure_not_recording({"a.MP4"}, "a.MP4").error().code, "clip_in_use");
  EXPECT_TRUE(ensure_not_recording({"b.mp4"}, "a.MP4"));
}

}  // namespace
}  // namespace corvalith::engine
