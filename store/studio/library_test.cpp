/*
 * Tests the rules the library operations build on: which entry names are valid, how kinds and
 * paths are formed, the exact text of the library file, and when a stored file is unusable. The
 * reading tests plant broken files by hand and then add a ".bak", to show that the copy is used
 * only if the main file fails. A file that doesn't exist is kept apart from one that can't be
 * read.
 */
#include "store/studio/library.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_worker.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

using testing::read_all;
using testing::write_plain;

using namespace std::chrono_literals;

// Names are trimmed first and then measured, so one of spaces alone is as invalid as an empty one.
// Control characters inside a name are refused, not removed.
TEST(StudioLibrary, EntryNames) {
  struct Case {
    std::string text;  // owned: some cases are built from other strings
    std::optional<std::string> want;
  };
  const std::string hundred(100, 'a');
  const std::string hundred_umlauts = [] {
    std::string s;
    // Each "ü" takes two bytes in UTF-8: 100 characters in 200 bytes, which a limit counted in
    // bytes would refuse.
    for (int i = 0; i < 100; ++i) s += "\xc3\xbc";
    return s;
  }();
  const Case cases[] = {
      {"  Late Show  ", "Late Show"},
      {"\xe3\x80\x80Show\xc2\xa0", "Show"},  // Unicode white space trimmed
      {"", std::nullopt},
      {"   ", std::nullopt},
      {hundred, hundred},
      {hundred + "b", std::nullopt},
      {hundred_umlauts, hundred_umlauts},  // characters, not bytes
      {"a\tb", std::nullopt},
      {"a\x7f", std::nullopt},
      {"a\xc2\x85z", std::nullopt},  // U+0085, a C1 control
  };
  for (const auto& c : cases) {
    auto got = check_entry_name(c.text);
    // An empty want means that the name must be refused.
    if (c.want) {
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(*got, *c.want);
    } else {
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(to_text(got.error()), "name: 1 to 100 characters.");
    }
  }
}

TEST(StudioLibrary, KindsAndPaths) {
  EXPECT_EQ(parse_library_kind("collections").value(), LibraryKind::Collections);
  EXPECT_EQ(parse_library_kind("profiles").value(), LibraryKind::Profiles);
  // Kinds are matched with their exact letter case, so "Profiles" is not accepted.
  EXPECT_EQ(to_text(parse_library_kind("Profiles").error()), "kind: collections or profiles.");
  EXPECT_EQ(studio_file_path("/d", LibraryKind::Profiles, "late-show"),
            std::filesystem::path("/d/studio/profiles/late-show.json"));
}

TEST(StudioLibrary, TheFileIsPrettyAndEveryMemberIsRequired) {
  testing::TempFolder dir;
  Library lib = default_library();
  lib.profiles.list.push_back({"cam", "Cam"});
  save_studio_library(dir.path(), lib);
  // save_studio_library only queues the file; reading it from the disk before this wait could find
  // nothing.
  ASSERT_TRUE(wait_for_saves(10s));
  EXPECT_EQ(read_all(studio_library_path(dir.path())),
            "{\n  \"collections\": {\n    \"current\": \"untitled\",\n    \"list\": [\n      {\n        \"id\": "
            "\"untitled\",\n        \"name\": \"Untitled\"\n      }\n    ]\n  },\n  \"profiles\": {\n    \"current\": "
            "\"untitled\",\n    \"list\": [\n      {\n        \"id\": \"untitled\",\n        \"name\": \"Untitled\"\n    "
            "  },\n      {\n        \"id\": \"cam\",\n        \"name\": \"Cam\"\n      }\n    ]\n  }\n}");
  EXPECT_EQ(read_stored_library(dir.path()), lib);

  // Other members are ignored; a missing one makes the file unusable.
  EXPECT_TRUE(json::from_text<Library>(
      R"({"x":1,"collections":{"current":"a","list":[{"id":"a","name":"A","y":2}]},"profiles":{"current":"a","list":[{"id":"a","name":"A"}]}})"));
  // This text has no "profiles" member.
  EXPECT_FALSE(json::from_text<Library>(R"({"collections":{"current":"a","list":[]}})"));
}

TEST(StudioLibrary, ACurrentIdNamingNoEntryFallsBackToTheBak) {
  testing::TempFolder dir;
  const auto p = studio_library_path(dir.path());
  // Well-formed JSON with every member present; only the current id "gone" matches no entry in its
  // list.
  const std::string broken =
      R"({"collections":{"current":"gone","list":[{"id":"a","name":"A"}]},"profiles":{"current":"a","list":[{"id":"a","name":"A"}]}})";
  const std::string good =
      R"({"collections":{"current":"a","list":[{"id":"a","name":"A"}]},"profiles":{"current":"a","list":[{"id":"a","name":"A"}]}})";
  write_plain(p, broken);
  // With no ".bak" yet there is nothing to fall back to, so no library is answered.
  EXPECT_FALSE(read_stored_library(dir.path()));
  write_plain(bak_path(p), good);
  ASSERT_TRUE(read_stored_library(dir.path()));
  EXPECT_EQ(read_stored_library(dir.path())->collections.current, "a");
}

TEST(StudioLibrary, EntryDocuments) {
  testing::TempFolder dir;
  const auto p = studio_file_path(dir.path(), LibraryKind::Collections, "a");
  // Neither the document nor a ".bak" exists: a success without a value, not an error.
  EXPECT_EQ(read_entry_document(p, LibraryKind::Collections).value(), std::nullopt);
  write_plain(p, "[1]");  // not an object
  EXPECT_EQ(to_text(read_entry_document(p, LibraryKind::Collections).error()),
            "Couldn't read the scene collection file cleanly.");
  write_plain(bak_path(p), R"({"name":"A"})");
  // The main file is still the array; the answer comes from the ".bak".
  EXPECT_EQ(read_entry_document(p, LibraryKind::Collections).value()->at("name"), "A");
  std::filesystem::remove(p);
  write_plain(bak_path(p), "{");
  // The main file is gone and the ".bak" is broken. That is an error, not a missing document, so a
  // damaged copy isn't mistaken for an entry that never had a file.
  EXPECT_EQ(to_text(read_entry_document(p, LibraryKind::Profiles).error()), "Couldn't read the profile file cleanly.");
}

}  // namespace
}  // namespace corvalith::store
