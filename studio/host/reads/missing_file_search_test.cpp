/*
 * Builds real trees in temporary folders and compares the search's whole answer with the expected
 * map, so a path that should stay unmatched fails the test if it turns up. The cases with nothing
 * to find follow.
 */
#include "studio/host/reads/missing_file_search.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::studio {
namespace {

void put(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  store::testing::write_plain(file, "x");
}

// Two levels under r give r/d0/d1, so the 9-level path runs through the 8-level one.
std::filesystem::path nested(const std::filesystem::path& root, int levels) {
  auto at = root;
  for (int i = 0; i < levels; ++i) at /= "d" + std::to_string(i);
  return at;
}

TEST(MissingFileSearch, MatchesByNameInAnyCaseWithinReach) {
  store::testing::TempFolder root;
  const auto r = root.path();
  put(r / "art" / "logo.PNG");
  put(r / ".cache" / "intro.mp4");          // a hidden folder is never entered
  put(nested(r, 8) / "deep.png");            // 8 levels down: found
  put(nested(r, 9) / "deeper.png");          // 9: not
  store::testing::TempFolder outside;
  put(outside.path() / "linked.png");
  std::filesystem::create_directory_symlink(outside.path(), r / "via");  // a linked folder isn't entered

  // Some of these names never match, so the index never empties and the walk covers everything
  // within reach instead of stopping early.
  const auto found = find_missing_files({"C:\\old\\Logo.png", "/other/logo.png", "/x/intro.mp4", "/x/deep.png",
                                         "/x/deeper.png", "/x/linked.png", "/x/none.png"},
                                        r);
  const auto logo = (r / "art" / "logo.PNG").string();
  // Both paths of one name take the same first match.
  const std::map<std::string, std::string> want{{"C:\\old\\Logo.png", logo},
                                                {"/other/logo.png", logo},
                                                {"/x/deep.png", (nested(r, 8) / "deep.png").string()}};
  EXPECT_EQ(found, want);
}

TEST(MissingFileSearch, NothingMissingOrNoFolderFindsNothing) {
  // With nothing wanted the loop is never entered, so "/" isn't listed.
  EXPECT_TRUE(find_missing_files({}, "/").empty());
  EXPECT_TRUE(find_missing_files({"/x/a.png"}, "/nonexistent/corvalith-search").empty());
}

}  // namespace
}  // namespace corvalith::studio
