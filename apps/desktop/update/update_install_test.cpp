/*
 * Runs unpacking and switching on real files in a temporary folder, with archives built on the
 * fly. The main test lays out an installed version behind a "current" link, unpacks a newer one,
 * switches to it and then tries archives and versions that must be refused. Entry names and the
 * missing link have tests of their own.
 */
#include "apps/desktop/update/update_install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/archive/zip_writer.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

using store::testing::TempFolder;

// Returns the bytes of an archive holding these entries. finish() must come before the reading, as
// it completes the file; the file is then deleted, so the test folder holds only what the
// installer makes.
std::vector<std::uint8_t> zip_of(const TempFolder& dir, const std::vector<std::pair<std::string, std::string>>& entries) {
  const auto path = dir.path() / "made.zip";
  auto w = store::ZipWriter::create(path);
  for (const auto& [name, bytes] : entries) EXPECT_TRUE(w->add_bytes(name, bytes, store::ZipCompression::Deflate));
  EXPECT_TRUE(w->finish());
  const std::string all = store::testing::read_all(path);
  std::filesystem::remove(path);
  return {all.begin(), all.end()};
}

TEST(UpdateInstall, EntryNamesStayInsideTheNewFolder) {
  struct Case {
    std::string_view name;
    bool safe;
  };
  // The good names include a folder entry with a trailing slash; the bad ones cover parent parts,
  // absolute paths, backslashes, empty parts and control characters.
  const Case kCases[] = {{"corvalith", true}, {"share/ui/index.html", true}, {"bin/", true},
                         {"../evil", false},  {"/etc/passwd", false},        {"a/../../b", false},
                         {"a\\b", false},     {"./x", false},                {"a//b", false},
                         {"", false},         {"a\nb", false}};
  for (const auto& c : kCases) EXPECT_EQ(safe_entry_name(c.name), c.safe) << c.name;
}

TEST(UpdateInstall, TheReleaseIsUnpackedBesideAndTheLinkSwitchedForTheRestart) {
  TempFolder root;
  const auto installed = root.path() / "corvalith-1.0";
  std::filesystem::create_directories(installed);
  std::filesystem::create_directory_symlink("corvalith-1.0", root.path() / "current");
  const UpdateConfig config;

  auto release = unpack_update(zip_of(root, {{"corvalith", "#!/bin/sh\n"}, {"share/ui.txt", "ui"}}), "2.0", installed,
                               config);
  ASSERT_TRUE(release) << release.error().message;
  EXPECT_EQ(*release, root.path() / "corvalith-2.0");
  EXPECT_EQ(store::testing::read_all(*release / "share/ui.txt"), "ui");
  struct stat st{};
  ASSERT_EQ(::stat((*release / "corvalith").c_str(), &st), 0);
  // The mode is exact whatever the umask, because chmod ignores it.
  EXPECT_EQ(st.st_mode & 0777, 0755U);

  ASSERT_TRUE(switch_to_release(installed, *release, config));
  // The link holds the bare folder name, not a full path.
  EXPECT_EQ(std::filesystem::read_symlink(root.path() / "current"), "corvalith-2.0");

  // A hostile archive leaves nothing behind, inside or outside.
  auto hostile = unpack_update(zip_of(root, {{"corvalith", "x"}, {"../evil", "x"}}), "3.0", installed, config);
  // The valid program comes first in this archive, so a file was already unpacked when "../evil"
  // was refused. That makes the checks below a real test of the cleanup.
  ASSERT_FALSE(hostile);
  EXPECT_EQ(hostile.error().code, "install_failed");
  EXPECT_FALSE(std::filesystem::exists(root.path() / "evil"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "corvalith-3.0"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "corvalith-3.0.partial"));
  EXPECT_FALSE(unpack_update(zip_of(root, {{"readme", "x"}}), "4.0", installed, config));  // no program
  // The archive is fine here; the slash in the version is what gets refused.
  EXPECT_FALSE(unpack_update(zip_of(root, {{"corvalith", "x"}}), "../x", installed, config));
}

TEST(UpdateInstall, ACopyWithoutTheCurrentLinkCantSwitch) {
  TempFolder root;
  const auto installed = root.path() / "corvalith";
  std::filesystem::create_directories(installed);
  // The release folder doesn't exist either, but the link is tested first and already decides the
  // result.
  auto switched = switch_to_release(installed, root.path() / "corvalith-2.0", UpdateConfig{});
  ASSERT_FALSE(switched);
  EXPECT_EQ(switched.error().code, "install_failed");
}

}  // namespace
}  // namespace corvalith::desktop
