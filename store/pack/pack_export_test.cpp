/*
 * Tests writing a pack, the digest over its data, and the whole way from one database's export
 * into another's import. Archives are read back with libzip directly, so that entry names, order,
 * contents, compression and times are checked apart from the store's own pack reader. Packs works
 * on one database; PackRoundTrip adds a second one in its own folder, which exports while db()
 * receives. Rows go in by SQL and media files straight onto the disk, which lets a test make the
 * two disagree.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <ctime>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "store/backup/backup_list.hpp"
#include "store/pack/pack_export.hpp"
#include "store/pack/pack_import.hpp"
#include "store/pack/pack_tables.hpp"
#include "store/testing/test_db.hpp"
#include "store/testing/zip_builder.hpp"

namespace corvalith::store {
namespace {

// The contents begin with real PNG and GIF signatures, because the import tells the type from the
// bytes. The sizes return in the round trip: 8 + 40 = 48 and 6 + 30 = 36. The explicit length 8
// takes exactly the signature.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');
const std::string kGif = "GIF89a" + std::string(30, 'g');

struct Entry {
  std::string name;
  std::string bytes;
  bool stored = false;
  bool at_1980 = false;
};

// An archive that can't be opened gives an empty list, which the callers see as a wrong entry
// count. Names are copied into the result, since libzip's pointers are valid only until the
// archive is discarded.
std::vector<Entry> entries_of(const std::filesystem::path& archive) {
  std::vector<Entry> out;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, nullptr);
  if (z == nullptr) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, i, 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, i, 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    std::tm tm{};
    // Zip times carry no time zone and libzip reads them as local time, so local time gives back
    // the stored fields. tm_year counts from 1900, so 80 is 1980; the sum of hour, minute and
    // second is zero only at midnight.
    localtime_r(&st.mtime, &tm);
    out.push_back({st.name, std::move(bytes), st.comp_method == ZIP_CM_STORE,
                   tm.tm_year == 80 && tm.tm_mon == 0 && tm.tm_mday == 1 && tm.tm_hour + tm.tm_min + tm.tm_sec == 0});
  }
  zip_discard(z);
  return out;
}

class Packs : public testing::StoreTest {
 protected:
  // The row claims one byte and a made-up hash whatever the file holds. Without a file, the row
  // alone remains.
  void media(std::string_view id, const std::string& bytes, bool with_file = true) {
    run(fmt::format("INSERT INTO media(id, kind, name, mime, bytes, sha256, created_at) VALUES ('{}', 'image', "
                    "'n', 'image/png', 1, 'x', 1)",
                    id));
    if (!with_file) return;
    std::filesystem::create_directories(dir_.path() / "media");
    testing::write_file_bytes(dir_.path() / "media" / std::string(id), bytes);
  }
  // A failure is recorded and gives an empty text, so the calling test can run on.
  std::string hash() {
    auto h = pack_content_hash(db());
    EXPECT_TRUE(h) << (h ? "" : to_text(h.error()));
    return h ? *h : "";
  }
};

TEST_F(Packs, AnEmptyDatabaseExportsEveryTableEmpty) {
  // The destination has no extension on purpose: the pack must end up under exactly the name
  // given, while the partial name is the one that gets .corvapack.partial added.
  const auto dest = dir_.path() / "out" / "empty";
  std::filesystem::create_directories(dest.parent_path());
  auto manifest = export_pack(db(), dest, "4.1.1");
  ASSERT_TRUE(manifest) << to_text(manifest.error());
  const auto entries = entries_of(dest);
  // Sixteen tables, the tips report and the manifest make 18 entries.
  ASSERT_EQ(entries.size(), 18u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(entries[i].name, std::string(kPackTables[i]) + ".json");
    EXPECT_EQ(entries[i].bytes, "[]");
  }
  EXPECT_EQ(entries[16].name, "tips.csv");
  EXPECT_EQ(entries[16].bytes, "date_utc_ms,provider,payment_id,name,amount,currency,status,message\n");
  EXPECT_EQ(entries[17].name, "manifest.json");
  for (const auto& e : entries) {
    EXPECT_TRUE(e.at_1980) << e.name;
    EXPECT_FALSE(e.stored) << e.name;
  }
  auto read = json::from_text<PackManifest>(entries[17].bytes).value();
  EXPECT_EQ(read, *manifest);
  EXPECT_EQ(read.format, "corvapack");
  EXPECT_EQ(read.version, 1u);
  EXPECT_EQ(read.app_version, "4.1.1");
  // One count for each of the 16 tables plus media_files. The map is in name order, not in the
  // order of the pack tables.
  ASSERT_EQ(read.counts.size(), 17u);
  EXPECT_EQ(read.counts.begin()->first, "alert_rules");
  EXPECT_EQ(read.counts.rbegin()->first, "viewers");
  for (const auto& [k, v] : read.counts) EXPECT_EQ(v, 0) << k;
  // Written under the temporary name, which is gone once the pack has its own.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out" / "empty.corvapack.partial"));
}

TEST_F(Packs, RowsMediaAndWhatIsLeftOut) {
  run("INSERT INTO settings(key, value, updated_at) VALUES ('a', '1', 1), ('history_upload', '{}', 1)");
  run("INSERT INTO counters(name, value) VALUES ('deaths', 3)");
  media("01HMEDIA1", kPng);
  media("01HMEDIA2", kGif, /*with_file=*/false);
  media("bad.name", kPng);  // a name no import would take
  const auto dest = dir_.path() / "p.corvapack";
  auto manifest = export_pack(db(), dest, "4.1.1");
  ASSERT_TRUE(manifest) << to_text(manifest.error());
  // Two settings rows went in, but history_upload is left out. All three media rows are exported,
  // while only one has both an importable name and a file.
  EXPECT_EQ(manifest->counts["settings"], 1);
  EXPECT_EQ(manifest->counts["media"], 3);
  EXPECT_EQ(manifest->counts["media_files"], 1);
  const auto entries = entries_of(dest);
  // Members come in name order, so updated_at stands before value although the insert names them
  // the other way round.
  EXPECT_EQ(entries[0].bytes, "[\n  {\n    \"key\": \"a\",\n    \"updated_at\": 1,\n    \"value\": \"1\"\n  }\n]");
  EXPECT_EQ(entries[9].bytes, "[\n  {\n    \"name\": \"deaths\",\n    \"value\": 3\n  }\n]");
  // Sixteen tables, the tips report, one media file and the manifest: the media file is entry 17
  // and the manifest moves to 18.
  ASSERT_EQ(entries.size(), 19u);
  EXPECT_EQ(entries[17].name, "media/01HMEDIA1");
  EXPECT_EQ(entries[17].bytes, kPng);
  EXPECT_TRUE(entries[17].stored);
}

TEST_F(Packs, AFailedExportLeavesTheDestinationAlone) {
  const auto dest = dir_.path() / "keep.corvapack";
  testing::write_file_bytes(dest, "old pack");
  // A missing pack table makes the collection fail after the partial file has been created, so
  // that file stays behind while the destination keeps its old bytes.
  run("DROP TABLE goal_contributions; DROP TABLE goals");
  auto failed = export_pack(db(), dest, "4.1.1");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(to_text(failed.error()).starts_with("database error: ")) << to_text(failed.error());
  EXPECT_EQ(testing::read_file_bytes(dest), "old pack");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "keep.corvapack.partial"));
  // The tables are still missing here, yet the error is a file error: the partial file is opened
  // before the database is read.
  auto unwritable = export_pack(db(), dir_.path() / "no" / "such" / "folder.corvapack", "4.1.1");
  ASSERT_FALSE(unwritable);
  EXPECT_TRUE(to_text(unwritable.error()).starts_with("file error: "));
}

TEST_F(Packs, TheDigestFollowsTheDataOnly) {
  const std::string empty = hash();
  EXPECT_EQ(empty.size(), 64u);
  EXPECT_EQ(hash(), empty);
  run("INSERT INTO settings(key, value, updated_at) VALUES ('a', '1', 1)");
  const std::string one_row = hash();
  EXPECT_NE(one_row, empty);
  // Inserted as b, then a, the reverse of the id order in which the digest takes them.
  media("b", kPng);
  media("a", kGif);
  const std::string two_files = hash();
  EXPECT_NE(two_files, one_row);
  EXPECT_EQ(hash(), two_files);
  // Only the file changes and its row stays as it was, so a new digest proves that the file's
  // bytes are part of it.
  testing::write_file_bytes(dir_.path() / "media" / "b", kPng + "x");
  EXPECT_NE(hash(), two_files);
}

class PackRoundTrip : public Packs {
 protected:
  // A second installation to export from.
  Database& other() {
    if (!other_) {
      auto d = migrate_database(other_dir_.path());
      EXPECT_TRUE(d);
      other_.emplace(std::move(*d));
    }
    return *other_;
  }
  void run_other(std::string_view sql) {
    auto r = other().with_write_transaction([&](Connection& c) { return c.execute_batch(sql); });
    ASSERT_TRUE(r) << to_text(r.error());
  }
  // The destination is the same on every call, so a second export replaces the first pack.
  std::filesystem::path exported() {
    const auto dest = other_dir_.path() / "out.corvapack";
    auto m = export_pack(other(), dest, "4.1.1");
    EXPECT_TRUE(m) << (m ? "" : to_text(m.error()));
    return dest;
  }
  std::vector<std::string> texts(std::string_view sql) {
    auto r = db().with_reader_connection([&](Connection& c) { return query_rows(c, sql, {}, col0_text); });
    EXPECT_TRUE(r) << (r ? "" : to_text(r.error()));
    return r ? *r : std::vector<std::string>{};
  }
  // Declared before the database, so that it is destroyed after it.
  testing::TempFolder other_dir_;
  std::optional<Database> other_;
};

TEST_F(PackRoundTrip, RowsAndMediaComeOverAndLocalRowsStay) {
  // The three media rows cover the three cases: 01HPACKED has its file in the pack but a wrong
  // description, 01HLOCAL has a file only on the receiving side, and 01HNOWHERE has none on
  // either.
  run_other("INSERT INTO counters(name, value) VALUES ('deaths', 3), ('wins', 1);"
            "INSERT INTO quotes(id, text, added_by, at) VALUES (7, 'hi', 'me', 1);"
            "INSERT INTO media(id, kind, name, mime, bytes, sha256, created_at) VALUES "
            "('01HPACKED', 'video', 'n', 'video/mp4', 999, 'wrong', 1), ('01HLOCAL', 'image', 'l', 'x', 1, 'x', 1), "
            "('01HNOWHERE', 'image', 'z', 'x', 1, 'x', 1)");
  std::filesystem::create_directories(other_dir_.path() / "media");
  testing::write_file_bytes(other_dir_.path() / "media" / "01HPACKED", kPng);
  run("INSERT INTO counters(name, value) VALUES ('deaths', 10), ('local', 5)");
  std::filesystem::create_directories(dir_.path() / "media");
  testing::write_file_bytes(dir_.path() / "media" / "01HLOCAL", kGif);

  auto summary = import_pack(db(), exported());
  ASSERT_TRUE(summary) << to_text(summary.error());
  EXPECT_EQ(summary->media_files, 1u);
  EXPECT_EQ(summary->imported.size(), 16u);
  EXPECT_EQ(summary->imported["counters"], 2u);
  EXPECT_EQ(summary->imported["media"], 3u);  // rows the entry held, not rows written
  // On a shared name the pack wins, so deaths goes from 10 to 3; local is untouched and wins is
  // added.
  EXPECT_EQ(texts("SELECT name || '=' || value FROM counters ORDER BY name"),
            (std::vector<std::string>{"deaths=3", "local=5", "wins=1"}));
  EXPECT_EQ(texts("SELECT text FROM quotes"), (std::vector<std::string>{"hi"}));
  // Media rows describe the file that is really there.
  EXPECT_EQ(texts("SELECT id || ' ' || kind || ' ' || mime || ' ' || bytes FROM media ORDER BY id"),
            (std::vector<std::string>{"01HLOCAL image image/gif 36", "01HPACKED image image/png 48"}));
  EXPECT_EQ(testing::read_file_bytes(dir_.path() / "media" / "01HPACKED"), kPng);
  // The backup of the state before, and nothing left in the temporary folder.
  auto backups = list_backups(dir_.path()).value();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].reason, "import");
  EXPECT_EQ(summary->backup, (dir_.path() / "backups" / (backups[0].id + ".db")).string());
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "tmp"));

  // Again: the same rows once more, and a second backup.
  auto again = import_pack(db(), exported());
  ASSERT_TRUE(again) << to_text(again.error());
  // A repeated import takes its own backup, even though the pack's rows are already there.
  EXPECT_EQ(list_backups(dir_.path())->size(), 2u);
}

TEST_F(PackRoundTrip, SettingsThatOpenThisComputerStayOut) {
  run_other(R"(INSERT INTO settings(key, value, updated_at) VALUES
      ('obs', '{"host":"192.168.1.5","port":4455}', 1),
      ('engine', '{"lan_access":true,"crash_reports":true,"keep_chat_days":9}', 1),
      ('tts', '{"voice":"a"}', 1), ('obsws', '{"password":"secret"}', 1))");
  run(R"(INSERT INTO settings(key, value, updated_at) VALUES ('engine', '{"lan_access":false,"keep_chat_days":30}', 1))");
  auto summary = import_pack(db(), exported());
  ASSERT_TRUE(summary) << to_text(summary.error());
  // Of the four exported rows, obs and obsws are held back.
  EXPECT_EQ(summary->imported["settings"], 2u);
  // The engine value is a mixture: keep_chat_days comes from the pack, lan_access keeps the local
  // false, and crash_reports, which the local value lacks, isn't taken over.
  EXPECT_EQ(texts("SELECT key || ' ' || value FROM settings ORDER BY key"),
            (std::vector<std::string>{R"(engine {"keep_chat_days":9,"lan_access":false})", R"(tts {"voice":"a"})"}));
}

}  // namespace
}  // namespace corvalith::store
