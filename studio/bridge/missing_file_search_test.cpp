/*
 * Builds a real folder tree and checks which missing paths find a file in it, by name, by depth
 * and by the kind of folder the file lies in.
 */
#include "studio/bridge/missing_file_search.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "studio/testing/scratch_folder.hpp"

namespace corvalith::studio {
namespace {

using testing::ScratchFolder;

TEST(MissingFileSearch, PairsByNameWithinTheDepth) {
  ScratchFolder dir;
  std::filesystem::path deep = dir.path();
  // Nine nested folders, d1 to d9, hold one picture each: at8.png is in the deepest folder still
  // read, at9.png one level below it.
  for (int level = 1; level <= 9; ++level) {
    deep /= "d" + std::to_string(level);
    std::filesystem::create_directories(deep);
    std::ofstream(deep / ("at" + std::to_string(level) + ".png")) << "x";
  }
  std::filesystem::create_directories(dir.path() / ".hidden");
  std::ofstream(dir.path() / ".hidden" / "secret.png") << "x";
  std::ofstream(dir.path() / "Logo.PNG") << "x";

  const auto found = search_missing_files(
      dir.path(), {"C:\\old\\logo.png", "/elsewhere/logo.png", "/x/at8.png", "/x/at9.png", "/x/secret.png", "/"});
  EXPECT_EQ(found.at("/elsewhere/logo.png"), dir.path() / "Logo.PNG");
  // A Windows path is one name here; it finds nothing and is no crash.
  EXPECT_FALSE(found.contains("C:\\old\\logo.png"));
  EXPECT_TRUE(found.contains("/x/at8.png"));
  EXPECT_FALSE(found.contains("/x/at9.png"));
  EXPECT_FALSE(found.contains("/x/secret.png"));
  // This path has an empty file name, so it is left out before the walk begins.
  EXPECT_FALSE(found.contains("/"));

  // Both paths lower to logo.png and share one group, so a single file answers the two of them.
  const auto two = search_missing_files(dir.path(), {"/a/logo.png", "/b/LOGO.png"});
  EXPECT_EQ(two.at("/a/logo.png"), dir.path() / "Logo.PNG");
  EXPECT_EQ(two.at("/b/LOGO.png"), dir.path() / "Logo.PNG");
  EXPECT_TRUE(search_missing_files(dir.path(), {}).empty());
}

}  // namespace
}  // namespace corvalith::studio
