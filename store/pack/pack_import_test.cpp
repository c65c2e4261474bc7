/*
 * Runs whole pack imports against a real test database and folder, with packs built entry by entry
 * by ZipBuilder. Each test fills in local rows or files, imports, then compares the summary or
 * error with what the tables and the media, backup and temporary folders hold. Most go through
 * import_pack; one calls open_pack and apply_pack_import itself so that it can look into the
 * unpacking folder. The refusal and the blocked media folder mark the two sides of the commit:
 * before it nothing has changed, after it the rows and the backup stay.
 */
#include "store/pack/pack_import.hpp"
#include "store/pack/import_result_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/alerts/rules/default_alert_rules.hpp"
#include "store/backup/backup_list.hpp"
#include "store/testing/test_db.hpp"
#include "store/testing/zip_builder.hpp"

namespace corvalith::store {
namespace {

// The 8-byte PNG signature and 40 filler bytes make 48 bytes, the size the tests expect in the
// media table. Nothing after the signature is real image data, so the type is told from the
// leading bytes alone.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');
// 6 signature bytes and 30 filler bytes, 36 in all.
const std::string kGif = "GIF89a" + std::string(30, 'g');
// The counts are empty although the packs carry rows, so an import must not depend on them
// matching.
constexpr std::string_view kManifest =
    R"({"format":"corvapack","version":1,"app_version":"","created_at":0,"counts":{}})";

class PackImport : public testing::StoreTest {
 protected:
  // Gives the first column of each result row in query order. A failed query marks the test as
  // failed and yields an empty list, so an expectation of emptiness can't pass unnoticed on a
  // broken query.
  std::vector<std::string> texts(std::string_view sql) {
    auto r = db().with_reader_connection([&](Connection& c) { return query_rows(c, sql, {}, col0_text); });
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    return r ? *r : std::vector<std::string>{};
  }
};

// Five rows cover the cases: PACKED has its file in the pack, LOCAL has one on disk only, NOWHERE
// has none, the second PACKED repeats a key, and EMPTY has a file of zero bytes, which counts as
// no usable file. Only PACKED and LOCAL end up in the table.
TEST_F(PackImport, MediaRowsNeedAFileInThePackOrOnThisComputer) {
  std::filesystem::create_directories(dir_.path() / "media");
  // Only the file is here beforehand, with no media row for it; the file alone is enough to let
  // the pack's LOCAL row in.
  testing::write_file_bytes(dir_.path() / "media" / "LOCAL", kGif);
  const auto pack = testing::ZipBuilder(dir_.path() / "m.corvapack")
                        .add("manifest.json", std::string(kManifest))
                        .add("media.json",
                             R"([{"id":"PACKED","kind":"video","name":"n","mime":"video/mp4","bytes":9,"sha256":"x","created_at":1},)"
                             R"({"id":"LOCAL","kind":"image","name":"l","mime":"x","bytes":1,"sha256":"x","created_at":1},)"
                             R"({"id":"NOWHERE","kind":"image","name":"z","mime":"x","bytes":1,"sha256":"x","created_at":1},)"
                             R"({"id":"PACKED","kind":"image","name":"again","mime":"x","bytes":1,"sha256":"x","created_at":1},)"
                             R"({"id":"EMPTY","kind":"image","name":"e","mime":"x","bytes":1,"sha256":"x","created_at":1}])")
                        .add("media/PACKED", kPng)
                        .add("media/EMPTY", "")
                        .add("media/UNCLAIMED", kPng)
                        .close();
  auto summary = import_pack(db(), pack);
  ASSERT_TRUE(summary) << to_text(summary.error());
  // PACKED is the one file placed: two rows name it but it counts once, and LOCAL was already in
  // the folder.
  EXPECT_EQ(summary->media_files, 1u);
  // The count is of rows the entry held, so it includes the repeated row and the two that were
  // left out.
  EXPECT_EQ(summary->imported["media"], 5u);
  // Type and size come from the file's bytes, not from the row: PACKED claimed to be a video/mp4
  // of 9 bytes and is stored as an image/png of 48.
  EXPECT_EQ(texts("SELECT id || ' ' || kind || ' ' || mime || ' ' || bytes FROM media ORDER BY id"),
            (std::vector<std::string>{"LOCAL image image/gif 36", "PACKED image image/png 48"}));
  EXPECT_EQ(testing::read_file_bytes(dir_.path() / "media" / "PACKED"), kPng);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "media" / "UNCLAIMED"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "media" / "EMPTY"));
  auto backups = list_backups(dir_.path()).value();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].reason, "import");
  EXPECT_EQ(summary->backup, (dir_.path() / "backups" / (backups[0].id + ".db")).string());
  // A successful import must leave nothing behind in its temporary folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "tmp"));
}

// The engine row is a blend: keep_chat_days goes from 30 to the pack's 9, lan_access keeps the
// local false, and the pack's crash_reports is dropped because this computer has no value of its
// own for it.
TEST_F(PackImport, SettingsAreFilteredWithThisComputersEngineSettings) {
  run(R"(INSERT INTO settings(key, value, updated_at) VALUES ('engine', '{"lan_access":false,"keep_chat_days":30}', 1))");
  const auto pack = testing::ZipBuilder(dir_.path() / "s.corvapack")
                        .add("manifest.json", std::string(kManifest))
                        .add("settings.json",
                             R"([{"key":"obs","value":"{\"host\":\"192.168.1.5\"}","updated_at":1},)"
                             R"({"key":"engine","value":"{\"lan_access\":true,\"crash_reports\":true,\"keep_chat_days\":9}","updated_at":1},)"
                             R"({"key":"history_upload","value":"{}","updated_at":1}])")
                        .close();
  auto summary = import_pack(db(), pack);
  ASSERT_TRUE(summary) << to_text(summary.error());
  // Counted after the filter: three rows came in and two were held back, which leaves the engine
  // row.
  EXPECT_EQ(summary->imported["settings"], 1u);
  EXPECT_EQ(summary->held_back, (std::vector<std::string>{"obs", "history_upload"}));
  EXPECT_EQ(texts("SELECT key || ' ' || value FROM settings ORDER BY key"),
            (std::vector<std::string>{R"(engine {"keep_chat_days":9,"lan_access":false})"}));
}

// A rule the page would refuse doesn't come in by a pack either; the
// summary says which and why, and which settings stayed out.
TEST_F(PackImport, TheSummaryNamesWhatDidNotComeOver) {
  core::AlertRule rule = core::default_alert_rules().front();
  rule.variations.front().html = "<b>{name}</b><script>alert(1)</script>";
  json::Value row = json::Value::object();
  row["id"] = rule.id;
  row["position"] = 0;
  // The rule column holds JSON as text, so the record is serialised here and then escaped once
  // more as a string when the row is written into the pack.
  row["rule"] = json::to_text(rule);
  row["updated_at"] = 1;
  const auto pack = testing::ZipBuilder(dir_.path() / "r.corvapack")
                        .add("manifest.json", std::string(kManifest))
                        .add("settings.json",
                             R"([{"key":"obsws","value":"{}","updated_at":1},{"key":"tips","value":"{}","updated_at":1},)"
                             R"({"key":"obsws","value":"{}","updated_at":2},{"key":"welcome","value":"{}","updated_at":1}])")
                        .add("alert_rules.json", "[" + json::value_to_text(row) + "]")
                        .close();
  auto summary = import_pack(db(), pack);
  ASSERT_TRUE(summary) << to_text(summary.error());
  // obsws stands in the pack twice but is listed once, at the place where it first appeared.
  EXPECT_EQ(summary->held_back, (std::vector<std::string>{"obsws", "tips"}));
  ASSERT_EQ(summary->skipped.size(), 1u);
  EXPECT_EQ(summary->skipped[0].table, "alert_rules");
  EXPECT_EQ(summary->skipped[0].name, rule.id);
  // Only the ending is compared, because the reason may say first which part of the rule it is
  // about.
  EXPECT_TRUE(summary->skipped[0].reason.ends_with("custom HTML can't use <script>: custom alerts are HTML and CSS only"))
      << summary->skipped[0].reason;
  EXPECT_TRUE(texts("SELECT rule FROM alert_rules").empty());
  EXPECT_EQ(texts("SELECT key FROM settings"), (std::vector<std::string>{"welcome"}));

  // The answer names the held-back keys and the backup, with no media.
  const json::Value view = import_result_to_json(*summary);
  EXPECT_EQ(view.at("held_back"), json::Value({"obsws", "tips"}));
  EXPECT_EQ(view.at("media_files"), 0);
  EXPECT_EQ(view.at("backup"), summary->backup);
  EXPECT_FALSE(summary->backup.empty());
  EXPECT_EQ(view.at("imported"), json::to_value(summary->imported));
}

// Media no row asks for is never unpacked, not even into the import's
// own temporary folder.
TEST_F(PackImport, OnlyMediaARowNamesIsUnpacked) {
  const auto pack = testing::ZipBuilder(dir_.path() / "u.corvapack")
                        .add("manifest.json", std::string(kManifest))
                        .add("media.json",
                             R"([{"id":"WANTED","kind":"image","name":"n","mime":"x","bytes":1,"sha256":"x","created_at":1}])")
                        .add("media/WANTED", kPng)
                        .add("media/UNCLAIMED1", kPng)
                        .add("media/UNCLAIMED2", kPng)
                        .close();
  // Opening and applying are called separately to hand in a folder the test knows and can still
  // inspect afterwards; import_pack would choose its own.
  auto opened = open_pack(pack);
  ASSERT_TRUE(opened) << to_text(opened.error());
  const auto temp = dir_.path() / "unpack";
  std::filesystem::create_directories(temp);
  auto summary = apply_pack_import(db(), opened->archive, temp, opened->tables);
  ASSERT_TRUE(summary) << to_text(summary.error());
  EXPECT_EQ(summary->media_files, 1u);
  EXPECT_TRUE(std::filesystem::is_empty(temp));  // the one file unpacked was moved into place
  EXPECT_EQ(testing::read_file_bytes(dir_.path() / "media" / "WANTED"), kPng);
}

// The manifest is the second entry and has version 0, so neither its place in the archive nor an
// older version number stops the import.
TEST_F(PackImport, APackWithOnlySomeTablesChangesOnlyThose) {
  run("INSERT INTO counters(name, value) VALUES ('keep', 1)");
  const auto pack = testing::ZipBuilder(dir_.path() / "small.corvapack")
                        .add("settings.json", R"([{"key":"welcome","value":"{}","updated_at":5}])")
                        .add("manifest.json",
                             R"({"format":"corvapack","version":0,"app_version":"","created_at":0,"counts":{}})")
                        .close();
  auto summary = import_pack(db(), pack);
  ASSERT_TRUE(summary) << to_text(summary.error());
  // The whole map is compared: a table the pack lacks has no entry at all, not an entry of zero.
  EXPECT_EQ(summary->imported, (std::map<std::string, std::uint64_t>{{"settings", 1}}));
  EXPECT_EQ(texts("SELECT key FROM settings"), (std::vector<std::string>{"welcome"}));
  EXPECT_EQ(texts("SELECT name FROM counters"), (std::vector<std::string>{"keep"}));
}

// The counters entry is valid and would set keep to 99, so the value 1 afterwards shows that the
// bad media name was found before any row was merged.
TEST_F(PackImport, RefusalsChangeNothing) {
  run("INSERT INTO counters(name, value) VALUES ('keep', 1)");
  const auto pack = testing::ZipBuilder(dir_.path() / "bad.corvapack")
                        .add("manifest.json",
                             R"({"format":"corvapack","version":1,"app_version":"","created_at":0,"counts":{}})")
                        .add("counters.json", R"([{"name":"keep","value":99}])")
                        .add("media/a.png", kPng)
                        .close();
  auto refused = import_pack(db(), pack);
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()), "The pack has an unsafe file name: media/a.png");
  EXPECT_EQ(texts("SELECT CAST(value AS TEXT) FROM counters"), (std::vector<std::string>{"1"}));
  // The refusal comes before the backup is taken, so a bad pack adds none to the list.
  EXPECT_TRUE(list_backups(dir_.path())->empty());
  // is_empty throws for a path that doesn't exist, so this also needs the tmp folder to be there.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "tmp"));
}

// Rows are committed before files are placed, and a failure while placing doesn't undo them: the
// caller gets an error, yet row M1 and the backup remain.
TEST_F(PackImport, AMissingMediaFolderIsReportedAfterTheRowsAreIn) {
  const auto pack = testing::ZipBuilder(dir_.path() / "m.corvapack")
                        .add("manifest.json",
                             R"({"format":"corvapack","version":1,"app_version":"","created_at":0,"counts":{}})")
                        .add("media.json",
                             R"([{"id":"M1","kind":"image","name":"n","mime":"x","bytes":1,"sha256":"x","created_at":1}])")
                        .add("media/M1", kPng)
                        .close();
  // A plain file under the media folder's name keeps the folder from being made, so placing M1
  // fails.
  testing::write_file_bytes(dir_.path() / "media", "a file in the way");
  auto blocked = import_pack(db(), pack);
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(to_text(blocked.error()).starts_with("file error: ")) << to_text(blocked.error());
  EXPECT_EQ(texts("SELECT id FROM media"), (std::vector<std::string>{"M1"}));
  EXPECT_EQ(list_backups(dir_.path())->size(), 1u);
}

}  // namespace
}  // namespace corvalith::store
