/*
 * Runs the save against real temporary folders and looks at the names chosen, the contents left
 * behind and the errors returned. The first test covers numbering beside existing files, the
 * second a missing folder, a name with a path in it and a folder with no free number left.
 */
#include "store/support/archive_save.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool has_part_file(const std::filesystem::path& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().filename().string().ends_with(".part")) return true;
  }
  return false;
}

TEST(SupportArchiveSave, TakesTheFirstFreeNameAndNeverReplacesAnArchive) {
  testing::TempFolder dir;
  std::ofstream(dir.path() / "report.zip") << "older";
  auto second = save_support_archive(dir.path(), "report.zip", "new");
  ASSERT_TRUE(second) << to_text(second.error());
  EXPECT_EQ(second->file_name, "report-2.zip");
  EXPECT_EQ(second->path, dir.path() / "report-2.zip");
  // Empty contents still make a file: the write loop has nothing to do and the naming step runs as
  // usual.
  auto third = save_support_archive(dir.path(), "report.zip", "");
  ASSERT_TRUE(third) << to_text(third.error());
  EXPECT_EQ(third->file_name, "report-3.zip");
  EXPECT_EQ(read(dir.path() / "report.zip"), "older");
  EXPECT_EQ(read(dir.path() / "report-2.zip"), "new");
  EXPECT_EQ(read(dir.path() / "report-3.zip"), "");

  // A name without ".zip" is tried as it stands first; the numbered one gains the ending.
  std::ofstream(dir.path() / "notes") << "x";
  auto numbered = save_support_archive(dir.path(), "notes", "y");
  ASSERT_TRUE(numbered);
  EXPECT_EQ(numbered->file_name, "notes-2.zip");
  EXPECT_FALSE(has_part_file(dir.path()));
}

TEST(SupportArchiveSave, AFolderThatIsntThereOrIsFullOfArchivesFails) {
  testing::TempFolder dir;
  // Creating the temporary file fails here, so the error is a system code and not TooManyArchives.
  auto nowhere = save_support_archive(dir.path() / "gone", "report.zip", "x");
  ASSERT_FALSE(nowhere);
  EXPECT_TRUE(std::holds_alternative<std::error_code>(nowhere.error().error));
  std::filesystem::create_directories(dir.path() / "in");
  EXPECT_FALSE(save_support_archive(dir.path() / "in", "../out.zip", "x"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.zip"));

  std::ofstream(dir.path() / "r.zip") << "1";
  // With r.zip, the files r-2.zip to r-1000.zip use up all 1000 candidates.
  for (int n = 2; n <= kMaxArchiveNumber; ++n) std::ofstream(dir.path() / ("r-" + std::to_string(n) + ".zip")) << n;
  auto full = save_support_archive(dir.path(), "r.zip", "x");
  ASSERT_FALSE(full);
  EXPECT_EQ(to_text(full.error()), "too many existing diagnostics archives");
  EXPECT_FALSE(has_part_file(dir.path()));
}

}  // namespace
}  // namespace corvalith::store
