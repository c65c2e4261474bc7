/*
 * Runs scan_clips on a real temporary folder that mixes clips with entries to be left out: a
 * hidden file, a text file, a directory and a link. One scan checks order, kinds and metadata, and
 * later ones the search and a missing folder.
 */
#include "engine/clips/clip_list.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ClipList, OnlyPlainClipFilesAreListedNewestFirstWithTheirKind) {
  store::testing::TempFolder dir;
  const fs::path folder = dir.path();
  const auto at = fs::file_time_type::clock::now() - 1h;
  // The temporary stream closes at the end of its statement, so no later write moves the time set
  // on the next line.
  const auto make = [&](const std::string& name, std::chrono::seconds age) {
    std::ofstream(folder / name) << "xx";
    fs::last_write_time(folder / name, at - age);
  };
  make("Replay 2025-03-01.mp4", 0s);
  make("my rep.mov", 10s);
  make("Clip.MP4", 20s);
  make("b vertical.mkv", 30s);
  make("a trimmed.mp4", 30s);  // same time as the one above: by id
  make(".hidden.mp4", 0s);
  make("notes.txt", 0s);
  std::ofstream(folder / "Clip.srt") << "";
  // Has a clip's extension, so only its file type can keep it out.
  fs::create_directories(folder / "dir.mp4");
  fs::create_symlink(folder / "Clip.MP4", folder / "link.mp4");

  const auto all = scan_clips(folder, "");
  ASSERT_TRUE(all);
  std::vector<std::string> ids, kinds;
  for (const auto& c : *all) {
    ids.push_back(c.id);
    kinds.push_back(c.kind);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"Replay 2025-03-01.mp4", "my rep.mov", "Clip.MP4", "a trimmed.mp4",
                                           "b vertical.mkv"}));
  EXPECT_EQ(kinds, (std::vector<std::string>{"replay", "recording", "recording", "edit", "vertical"}));
  // Third in the list, with an age of 20 seconds after those of 0 and 10.
  const ClipEntry& clip = (*all)[2];
  EXPECT_EQ(clip.name, "Clip");
  EXPECT_EQ(clip.ext, "mp4");
  EXPECT_EQ(clip.size, 2U);
  EXPECT_TRUE(clip.has_captions);
  EXPECT_FALSE((*all)[0].has_captions);

  // Trimmed and lower-cased to "rep", this matches the start of "Replay 2025-03-01" and the middle
  // of "my rep".
  const auto found = scan_clips(folder, "  ReP ");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2U);
  EXPECT_EQ((*found)[1].id, "my rep.mov");
  EXPECT_EQ(scan_clips(folder / "missing", ""), std::vector<ClipEntry>{});
}

}  // namespace
}  // namespace corvalith::engine
