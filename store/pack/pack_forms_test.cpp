/*
 * Checks the parts of the pack format one by one: how table rows become JSON, how the pack and
 * design manifests are written and read, and which sentence each refusal gives. Only the row tests
 * need a database; the rest work on values and text in memory. Many expected texts are spelled out
 * in full, so a change of member order, indentation or wording fails here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/json/json.hpp"
#include "store/design/design_file_error.hpp"
#include "store/design/design_manifest.hpp"
#include "store/pack/pack_error.hpp"
#include "store/pack/pack_manifest.hpp"
#include "store/pack/pack_tables.hpp"
#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

class PackRows : public testing::StoreTest {};

TEST_F(PackRows, RowsAreObjectsWithMembersInNameOrder) {
  // The columns are declared out of name order to show the sorting. SQLite reads 9e999 as
  // infinity, which JSON can't express as a number.
  run("CREATE TABLE odd(zeta INTEGER, alpha TEXT, mid REAL, blob BLOB, unset TEXT);"
      "INSERT INTO odd VALUES (7, 'a', 1.5, x'00ff', NULL), (-1, 'b', 9e999, NULL, NULL)");
  auto rows = db().with_reader_connection([](Connection& c) { return select_table_rows(c, "odd"); });
  ASSERT_TRUE(rows) << to_text(rows.error());
  ASSERT_EQ(rows->size(), 2u);
  // A blob is given as null even when it holds bytes, so it looks the same as the empty one in the
  // second row.
  EXPECT_EQ(json::value_to_text((*rows)[0]), R"({"alpha":"a","blob":null,"mid":1.5,"unset":null,"zeta":7})");
  EXPECT_EQ(json::value_to_text((*rows)[1]), R"({"alpha":"b","blob":null,"mid":null,"unset":null,"zeta":-1})");
  // A table without rows is a success with an empty list, not an error.
  auto empty = db().with_reader_connection([](Connection& c) { return select_table_rows(c, "quotes"); });
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST_F(PackRows, TextThatIsNotUtf8FailsTheRead) {
  // The cast keeps the bytes as they are, and 0xff can't occur in UTF-8. One such value fails the
  // whole read instead of being replaced.
  run("CREATE TABLE bad(t TEXT); INSERT INTO bad VALUES (CAST(x'ff41' AS TEXT))");
  auto rows = db().with_reader_connection([](Connection& c) { return select_table_rows(c, "bad"); });
  ASSERT_FALSE(rows);
  EXPECT_TRUE(to_text(rows.error()).starts_with("database error: "));
}

TEST(PackForms, PackManifestText) {
  PackManifest m{"corvapack", 1, "4.1.1", 1700000000000, {}};
  // Added out of order on purpose; the text below has them by name.
  m.counts["viewers"] = 2;
  m.counts["alert_rules"] = 0;
  m.counts["media_files"] = 1;
  EXPECT_EQ(json::to_pretty_text(m),
            "{\n  \"format\": \"corvapack\",\n  \"version\": 1,\n  \"app_version\": \"4.1.1\",\n  \"created_at\": "
            "1700000000000,\n  \"counts\": {\n    \"alert_rules\": 0,\n    \"media_files\": 1,\n    \"viewers\": 2\n  "
            "}\n}");
  EXPECT_TRUE(json::to_pretty_text(PackManifest{}).ends_with(",\n  \"counts\": {}\n}"));
  EXPECT_EQ(json::from_text<PackManifest>(json::to_pretty_text(m)).value(), m);
  // Every member is required; others are ignored; the array form reads too.
  EXPECT_FALSE(json::from_text<PackManifest>(R"({"format":"corvapack","version":1,"app_version":"","created_at":0})"));
  EXPECT_TRUE(json::from_text<PackManifest>(
      R"({"format":"corvapack","version":1,"app_version":"","created_at":0,"counts":{},"later":true})"));
  // The array form goes by position. Reading checks neither that the version is a current one nor
  // that a count is a number: 0 and [1] both pass.
  EXPECT_TRUE(json::from_text<PackManifest>(R"(["corvapack",0,"",0,{"x":[1]}])"));
  EXPECT_FALSE(json::from_text<PackManifest>(
      R"({"format":"corvapack","format":"x","version":1,"app_version":"","created_at":0,"counts":{}})"));
}

TEST(PackForms, DesignManifestReading) {
  // Shared members without the braces; each object case adds its own and closes the object.
  const std::string base = R"("format":"corvadesign","app_version":"4.1.1","created_at":-5,"name":"N","kind":"theme")";
  struct Case {
    std::string text;
    bool ok;
  };
  // The version must be a whole number in the unsigned 32-bit range, so -1, 4294967296 and 1.0 all
  // fail. A second kind repeats the one in the shared part. files may be absent or empty but not
  // null, and the array form may end before files but not before designs.
  const Case cases[] = {
      {"{" + base + R"(,"version":1,"designs":2})", true},
      {"{" + base + R"(,"version":0,"designs":2,"files":{},"later":1})", true},
      {"{" + base + R"(,"version":-1,"designs":2})", false},
      {"{" + base + R"(,"version":4294967296,"designs":2})", false},
      {"{" + base + R"(,"version":1.0,"designs":2})", false},
      {"{" + base + R"(,"version":1,"designs":-3})", false},
      {"{" + base + R"(,"version":1,"designs":1,"kind":"alert"})", false},
      {"{" + base + R"(,"version":1,"designs":1,"files":null})", false},
      {"{" + base + R"(,"version":1,"designs":1,"files":{"media/a.png":{"sha256":"a","bytes":1}}})", false},
      {R"(["corvadesign",1,"4.1.1",0,"N","alert",1])", true},
      {R"(["corvadesign",1,"4.1.1",0,"N","alert"])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(json::from_text<DesignManifest>(c.text).has_value(), c.ok) << c.text;
  auto m = json::from_text<DesignManifest>("{" + base + R"(,"version":1,"designs":2})").value();
  // A time before 1970 is kept as it is.
  EXPECT_EQ(m.created_at, -5);
  EXPECT_TRUE(m.files.empty());
}

TEST(PackForms, RefusalTexts) {
  struct Case {
    PackError e;
    std::string_view want;
  };
  const Case cases[] = {
      {{PackError::NotAPack{}}, "That file isn't a .corvapack."},
      {{PackError::Damaged{"its manifest can't be read"}}, "The pack is damaged: its manifest can't be read"},
      {{PackError::TooNew{2}}, "This pack was made by a newer Corvalith (pack version 2). Update Corvalith, then import it."},
      {{PackError::TooBig{"The pack has more than 20000 files."}}, "The pack has more than 20000 files."},
      {{PackError::UnsafeName{"media/a.png"}}, "The pack has an unsafe file name: media/a.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fmt_pack_error(c.e), c.want);
    // The same text is expected through the store error, which proves that no prefix such as "file
    // error: " is added.
    EXPECT_EQ(to_text(pack_store_error(c.e)), c.want);
  }
  EXPECT_EQ(fmt_design_file_error({DesignFileError::ForbiddenFile{"\"x.exe\""}}),
            "The design file has a file Corvalith never imports: \"x.exe\". Design files only carry designs, pictures, "
            "sounds and videos.");
  EXPECT_EQ(fmt_design_file_error({DesignFileError::TooNew{4}}),
            "This design file was made by a newer Corvalith (format 4). Update Corvalith, then import it.");
  EXPECT_EQ(fmt_design_file_error({DesignFileError::Damaged{"x"}}), "The design file is damaged: x");
  EXPECT_EQ(fmt_design_file_error({DesignFileError::NotADesignFile{}}), "That file isn't a .corvadesign.");
  // Only the beginning is compared; rfind from position 0 can match nowhere else.
  EXPECT_EQ(to_text(design_write_error({6, 28})).rfind("file error: the design file couldn't be written: ", 0), 0u);
}

}  // namespace
}  // namespace corvalith::store
