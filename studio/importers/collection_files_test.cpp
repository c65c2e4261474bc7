/*
 * Checks the collection file rules against real files in a scratch folder. The tests cover ids,
 * the size cap, kinds of file that must be refused, the texts a preview answers with, and the
 * choice of folder from environment variables.
 */
#include "studio/importers/collection_files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "studio/testing/scratch_folder.hpp"

namespace corvalith::studio {
namespace {

using testing::ScratchFolder;

TEST(CollectionFiles, CollectionIds) {
  struct Case {
    std::string id;
    bool valid;
  };
  // The 128 and 129 byte ids sit on either side of the length limit, "ÉTÉ" shows that letters
  // outside ASCII pass, and "\xff" is not valid UTF-8.
  const Case cases[] = {
      {"My Scenes", true},  {"Szene 2", true},      {"ÉTÉ", true},          {"a-b_c.d", true},
      {std::string(128, 'x'), true},                {std::string(129, 'x'), false},
      {"", false},          {".", false},           {"..", false},          {".hidden", false},
      {"a/b", false},       {"a\\b", false},        {"a:b", false},         {"a\"b", false},
      {"a\nb", false},      {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_collection_id(c.id), c.valid) << c.id;
}

TEST(CollectionFiles, TheReadStopsAtTheCap) {
  ScratchFolder dir;
  const auto file = dir.write("big.json", "");
  // Resizing gives the file its length without the test having to write 64 MiB itself.
  std::filesystem::resize_file(file, kCollectionFileLimit);
  const auto exact = read_file_capped(file, kCollectionFileLimit);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), kCollectionFileLimit);
  // One byte more is enough to be refused, so the cap itself is still an allowed size.
  std::filesystem::resize_file(file, kCollectionFileLimit + 1);
  const auto over = read_file_capped(file, kCollectionFileLimit);
  ASSERT_FALSE(over.has_value());
  EXPECT_TRUE(over.error().too_large);
  EXPECT_EQ(read_collection_json(file, "gone", "damaged").error(), "The collection file is too large to preview.");
}

TEST(CollectionFiles, OnlyRegularFilesAreRead) {
  ScratchFolder dir;
  // The link's target is readable, as the last check shows, so the link is refused for being a
  // link.
  const auto real = dir.write("real.json", "{}");
  std::filesystem::create_symlink(real, dir.path() / "link.json");
  std::filesystem::create_directory(dir.path() / "folder.json");
  // A pipe nobody writes to would hold an ordinary open forever.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.json").c_str(), 0600), 0);
  for (const char* name : {"link.json", "folder.json", "pipe.json", "absent.json"}) {
    const auto read = read_file_capped(dir.path() / name, kCollectionFileLimit);
    ASSERT_FALSE(read.has_value()) << name;
    // These refusals must not claim the file is too large, because read_collection_json picks its
    // text by that flag.
    EXPECT_FALSE(read.error().too_large) << name;
  }
  EXPECT_EQ(*read_file_capped(real, kCollectionFileLimit), "{}");
}

TEST(CollectionFiles, PreviewReadTellsMissingFromDamaged) {
  ScratchFolder dir;
  EXPECT_EQ(read_collection_json(dir.write("empty.json", ""), "gone", "damaged").error(), "damaged");
  EXPECT_EQ(read_collection_json(dir.write("text.json", "{\"a\":"), "gone", "damaged").error(), "damaged");
  // Nesting past the parser's depth is damage, not a crash.
  EXPECT_EQ(read_collection_json(dir.write("deep.json", std::string(100000, '[')), "gone", "damaged").error(),
            "damaged");
  EXPECT_EQ(read_collection_json(dir.path() / "absent.json", "gone", "damaged").error(), "gone");
  // A preview read accepts any JSON value; it doesn't insist on an object.
  EXPECT_TRUE(read_collection_json(dir.write("array.json", "[]"), "gone", "damaged")->is_array());
}

TEST(CollectionFiles, FolderChoice) {
  ScratchFolder dir;
  // Only this folder is created, so the other path asked for below finds nothing under APPDATA.
  std::filesystem::create_directories(dir.path() / "obs-studio/basic/scenes");
  ::setenv("APPDATA", dir.path().c_str(), 1);
  ::setenv("CORVALITH_TEST_SCENES_DIR", "", 1);
  // The variable is set but empty, which counts as not set, so the choice falls back to APPDATA.
  EXPECT_EQ(choose_collections_folder("CORVALITH_TEST_SCENES_DIR", "obs-studio/basic/scenes"),
            dir.path() / "obs-studio/basic/scenes");
  EXPECT_EQ(choose_collections_folder("CORVALITH_TEST_SCENES_DIR", "slobs-client/SceneCollections"), std::nullopt);
  ::setenv("CORVALITH_TEST_SCENES_DIR", "/nowhere/at/all", 1);
  // A path given by the variable is returned as it is, even though no such folder exists.
  EXPECT_EQ(choose_collections_folder("CORVALITH_TEST_SCENES_DIR", "slobs-client/SceneCollections"),
            std::filesystem::path("/nowhere/at/all"));
  ::unsetenv("CORVALITH_TEST_SCENES_DIR");
  ::unsetenv("APPDATA");
  // With neither variable set there is nothing to build a path from.
  EXPECT_EQ(choose_collections_folder("CORVALITH_TEST_SCENES_DIR", "obs-studio/basic/scenes"), std::nullopt);
}

}  // namespace
}  // namespace corvalith::studio
