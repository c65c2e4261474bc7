/*
 * Tests the library helpers on real files in a temporary folder: reserved and taken ids, the move
 * of older files, the exact pretty JSON text and the message texts. The move cases compare file
 * contents, so they show which of two files won, not just that a call succeeded.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "store/durable/durable.hpp"
#include "store/studio/library_helpers.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

void write(const std::filesystem::path& p, std::string_view text) {
  std::filesystem::create_directories(p.parent_path());
  ASSERT_TRUE(write_file_atomic(p, text));
}

std::string read(const std::filesystem::path& p) { return read_file_with_retry(p).value_or("<none>"); }

// Device names match in any letter case and with an extension, so "COM1.json" and "prn." are
// refused, while "com0" and "com10" lie outside the numbered ports 1 to 9. Entry ids are compared
// exactly: "main" is taken but "MAIN" is free.
TEST(LibraryHelpers, IdsThatCannotBeUsed) {
  const Entry existing[] = {{"main", "Main"}};
  struct Case { std::string_view id; bool unavailable; };
  const Case kCases[] = {{"import", true}, {"imports", false}, {"com1", true},    {"COM1.json", true},
                         {"com0", false},  {"com10", false},   {"aux.backup", true}, {"Nul", true},
                         {"lpt9", true},   {"main", true},     {"MAIN", false},   {"current", true},
                         {"overlay", true}, {"prn.", true}};
  for (const auto& c : kCases) EXPECT_EQ(studio_id_unavailable(existing, c.id), c.unavailable) << c.id;
}

TEST(LibraryHelpers, LegacyFiles) {
  testing::TempFolder dir;
  const Library library = default_library();
  const auto profile = studio_file_path(dir.path(), LibraryKind::Profiles, library.profiles.current);
  write(dir.path() / "studio" / "settings.json", R"({"old":1})");
  ASSERT_TRUE(move_legacy_studio_file(dir.path(), library, "settings.json", LibraryKind::Profiles));
  EXPECT_EQ(read(profile), R"({"old":1})");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "studio" / "settings.json"));

  const auto collection = studio_file_path(dir.path(), LibraryKind::Collections, library.collections.current);
  write(dir.path() / "studio" / "scenes.json", "legacy");
  write(collection, "library");
  // Both files exist here: the call succeeds, yet neither file changes.
  ASSERT_TRUE(move_legacy_studio_file(dir.path(), library, "scenes.json", LibraryKind::Collections));
  EXPECT_EQ(read(collection), "library");
  EXPECT_EQ(read(dir.path() / "studio" / "scenes.json"), "legacy");
  // A missing older file counts as nothing to do, not as an error.
  EXPECT_TRUE(move_legacy_studio_file(dir.path(), library, "missing.json", LibraryKind::Collections));
}

TEST(LibraryHelpers, PrettyWritesAndTexts) {
  testing::TempFolder dir;
  const auto path = dir.path() / "doc.json";
  ASSERT_TRUE(write_json_file_pretty(path, json::parse_value(R"({"b":[1,2],"a":"x"})").value()));
  // The input has "b" before "a"; the expected text has the keys in sorted order.
  EXPECT_EQ(read(path), "{\n  \"a\": \"x\",\n  \"b\": [\n    1,\n    2\n  ]\n}");
  EXPECT_EQ(default_scene_name_value(), json::Value("Main"));
  // Pins only the length of the sentence, 39 characters with the full stop.
  EXPECT_EQ(last_collection_refusal().size(), 39u);
  EXPECT_FALSE(file_error_text(std::make_error_code(std::errc::permission_denied)).empty());
}

}  // namespace
}  // namespace corvalith::store
