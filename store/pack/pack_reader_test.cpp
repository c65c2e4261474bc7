/*
 * Builds archives in temporary folders and checks what the pack reader returns, refuses and leaves
 * on the disk. Most refusals are compared by their full message, so rewording one in the reader
 * fails a test here. False sizes, a doubled name and a flipped bit are put in by changing the
 * finished archive before it is opened. The media tests call open_pack first and hand its archive
 * to the extraction, as an import has to.
 */
#include "store/pack/pack_reader.hpp"

#include <gtest/gtest.h>

#include "store/testing/temp_folder.hpp"
#include "store/testing/zip_builder.hpp"

namespace corvalith::store {
namespace {

using testing::ZipBuilder;

// Passes the manifest checks, so a refusal in a test that uses it comes from something else in the
// archive. Its length also counts in the declared total test.
constexpr std::string_view kManifest =
    R"({"format":"corvapack","version":1,"app_version":"4.1.1","created_at":1,"counts":{}})";

// Gives success a text of its own, so a table of cases can list "opened" beside the messages, and
// a failed assertion prints the reason.
std::string refusal(const StoreResult<OpenedPack>& r) { return r ? std::string("opened") : to_text(r.error()); }

// Folders are listed as well as files. The sort is needed because a directory is walked in no
// fixed order.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    out.push_back(std::filesystem::relative(e.path(), folder).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PackReader, WhatIsNotAPack) {
  testing::TempFolder dir;
  testing::write_file_bytes(dir.path() / "text.corvapack", "hello, not a zip");
  EXPECT_EQ(refusal(open_pack(dir.path() / "text.corvapack")), "That file isn't a .corvapack.");
  // A sound zip without manifest.json gets the same answer as a file that is no zip.
  EXPECT_EQ(refusal(open_pack(ZipBuilder(dir.path() / "a.zip").add("settings.json", "[]").close())),
            "That file isn't a .corvapack.");
  EXPECT_TRUE(refusal(open_pack(dir.path() / "none.corvapack")).starts_with("file error: "));
}

TEST(PackReader, AnArchiveNamingAnEntryTwiceIsNotAPack) {
  testing::TempFolder dir;
  auto p = ZipBuilder(dir.path() / "p").add("manifest.json", std::string(kManifest)).add("media/M1", "a").add("media/N1", "b").close();
  std::string bytes = testing::read_file_bytes(p);
  // A zip holds each name in the entry's local header and again in the central directory, so every
  // occurrence is changed. Index 6 is the letter after "media/"; the length stays the same, so no
  // offset moves. Each pass removes one hit, which ends the loop.
  for (auto at = bytes.find("media/N1"); at != std::string::npos; at = bytes.find("media/N1")) bytes[at + 6] = 'M';
  testing::write_file_bytes(p, bytes);
  EXPECT_EQ(refusal(open_pack(p)), "That file isn't a .corvapack.");
}

TEST(PackReader, Manifests) {
  struct Case {
    std::string_view manifest, want;
  };
  // The format must match to the letter, so a capital or a trailing space is refused. An older
  // version and an unknown key still open, but a manifest lacking "counts" can't be read.
  constexpr Case kCases[] = {
      {kManifest, "opened"},
      {R"({"format":"corvapack","version":0,"app_version":"","created_at":1,"counts":{},"new":1})", "opened"},
      {R"({"format":"Corvapack","version":1,"app_version":"","created_at":1,"counts":{}})",
       "That file isn't a .corvapack."},
      {R"({"format":"corvapack ","version":1,"app_version":"","created_at":1,"counts":{}})",
       "That file isn't a .corvapack."},
      {R"({"format":"corvapack","version":2,"app_version":"","created_at":1,"counts":{}})",
       "This pack was made by a newer Corvalith (pack version 2). Update Corvalith, then import it."},
      {R"({"format":"corvapack","version":1,"app_version":"","created_at":1})",
       "The pack is damaged: its manifest can't be read"},
      {"{", "The pack is damaged: its manifest can't be read"},
  };
  for (const auto& c : kCases) {
    testing::TempFolder dir;
    EXPECT_EQ(refusal(open_pack(ZipBuilder(dir.path() / "p").add("manifest.json", std::string(c.manifest)).close())),
              c.want)
        << c.manifest;
  }
}

TEST(PackReader, TableEntriesAreArraysOfObjects) {
  testing::TempFolder dir;
  // Timers go in before settings, so the order expected below can't come from the archive. The
  // repeated "b" key shows that a doubled key doesn't refuse the row.
  auto opened = open_pack(ZipBuilder(dir.path() / "p")
                              .add("manifest.json", std::string(kManifest))
                              .add("timers.json", R"([{"id":"t","timer":"{}"}])")
                              .add("settings.json", R"([{"key":"a","value":"1"},{"key":"b","b":1,"b":2}])")
                              .add("tips.csv", "not read")
                              .close());
  ASSERT_TRUE(opened) << refusal(opened);
  ASSERT_EQ(opened->tables.size(), 2u);
  EXPECT_EQ(opened->tables[0].table, "settings");  // pack-table order, not archive order
  EXPECT_EQ(opened->tables[0].rows.size(), 2u);
  EXPECT_EQ(opened->tables[1].table, "timers");

  // In turn: an object in place of the array, an element that is no object, an array cut short,
  // and a second value after the first.
  for (std::string_view bad : {R"({"id":1})", R"([{"id":1}, 3])", "[", R"([] [])"}) {
    testing::TempFolder d;
    EXPECT_EQ(refusal(open_pack(
                  ZipBuilder(d.path() / "p").add("manifest.json", std::string(kManifest)).add("goals.json", std::string(bad)).close())),
              "The pack is damaged: goals.json can't be read")
        << bad;
  }
}

TEST(PackReader, EntryCountLimit) {
  // The manifest counts too: 19999 extra entries make 20000 and open, 20000 make 20001 and are
  // refused.
  for (std::uint64_t extra : {kPackMaxEntries - 1, kPackMaxEntries}) {
    testing::TempFolder dir;
    ZipBuilder b(dir.path() / "p");
    b.add("manifest.json", std::string(kManifest));
    for (std::uint64_t i = 0; i < extra; ++i) b.add("x" + std::to_string(i), "", false);
    const auto want = extra < kPackMaxEntries ? "opened" : "The pack has more than 20000 files.";
    EXPECT_EQ(refusal(open_pack(b.close())), want) << extra + 1;
  }
}

TEST(PackReader, DeclaredTotalLimit) {
  // With the manifest's bytes, exactly 4 GiB in all, then one byte more.
  const auto exact = static_cast<std::uint32_t>(2147483648u - kManifest.size());
  // 4294967296 doesn't fit a 32-bit size, so two entries share it: 2147483648, plus 2147483648
  // less the manifest's length, plus the manifest itself.
  for (std::uint32_t second : {exact, exact + 1}) {
    testing::TempFolder dir;
    // The two big entries are added first so that they have positions 0 and 1 for the calls below.
    // Their declared sizes are far over the limit for one file, yet the pack opens, because
    // open_pack applies that limit only to the entries it reads.
    const auto p = ZipBuilder(dir.path() / "p")
                        .add("big1", std::string(100, 'a'))
                        .add("big2", std::string(100, 'b'))
                        .add("manifest.json", std::string(kManifest))
                        .close();
    testing::set_declared_size(p, 0, 2147483648u);
    testing::set_declared_size(p, 1, second);
    EXPECT_EQ(refusal(open_pack(p)),
              second == exact ? "opened" : "The pack unpacks to more than 4 GB, the most Corvalith imports.");
  }
}

TEST(PackReader, OneEntryIsAtMost64MiB) {
  testing::TempFolder dir;
  const auto p = ZipBuilder(dir.path() / "p")
                     .add("manifest.json", std::string(kManifest))
                     .add("media/exact", std::string(kPackMaxEntryBytes, '\0'))
                     .add("media/over", std::string(1000, 'o'))
                     .add("media/lying", std::string(2000, 'l'))
                     .close();
  // Position 2 is media/over, which really holds 1000 bytes, so its refusal rests on the declared
  // size alone.
  testing::set_declared_size(p, 2, static_cast<std::uint32_t>(kPackMaxEntryBytes + 1));
  testing::set_declared_size(p, 3, 1000);  // holds more than its header says
  auto opened = open_pack(p);
  ASSERT_TRUE(opened) << refusal(opened);
  auto exact = read_pack_entry(opened->archive, "media/exact");
  ASSERT_TRUE(exact);
  EXPECT_EQ((*exact)->size(), kPackMaxEntryBytes);
  EXPECT_EQ(to_text(read_pack_entry(opened->archive, "media/over").error()),
            "\"media/over\" in the pack is over the 64 MB limit for one file.");
  // Absence is a value here, not an error.
  EXPECT_EQ(read_pack_entry(opened->archive, "media/none").value(), std::nullopt);
  // The 2000 bytes are far below the limit, so this is refused as damage for not agreeing with the
  // header, not as too big.
  EXPECT_TRUE(to_text(read_pack_entry(opened->archive, "media/lying").error()).starts_with("The pack is damaged: "));

  const auto out = dir.path() / "out";
  std::filesystem::create_directories(out);
  // Entries are taken in archive order: "exact" is copied, then "over" ends the call before
  // "lying" is reached. The first file stays on the disk although the call failed.
  auto ids = extract_pack_media(opened->archive, out, {"exact", "over"});
  ASSERT_FALSE(ids);
  EXPECT_EQ(to_text(ids.error()), "\"media/over\" in the pack is over the 64 MB limit for one file.");
  EXPECT_EQ(std::filesystem::file_size(out / "exact"), kPackMaxEntryBytes);
  EXPECT_FALSE(std::filesystem::exists(out / "over"));
}

// Only media a row asks for is written, once per id: a pack can't fill
// the disk with files nothing uses.
TEST(PackReader, MediaEntriesOnlyEverBecomeFilesNamedByTheirId) {
  testing::TempFolder dir;
  // 64 characters is the longest id accepted; the next test has one of 65 refused.
  const std::string id64(64, 'a');
  auto opened = open_pack(ZipBuilder(dir.path() / "p")
                              .add("manifest.json", std::string(kManifest))
                              .add("media/01HABCDEF", "one")
                              .add("media/" + id64, "two")
                              .add("../media/x", "escape")
                              .add("..\\evil", "escape")
                              .add("other/media/y", "elsewhere")
                              .add("/media/abs", "absolute")
                              .add("media-ish", "not media")
                              .add("media/UNWANTED", "nobody asks for it")
                              .add("media/01HABCDEF", "the same id again")
                              .close());
  ASSERT_TRUE(opened) << refusal(opened);
  const auto out = dir.path() / "out";
  std::filesystem::create_directories(out);
  // "ABSENT" has no entry in the archive; that is no error, and the id is just missing from the
  // result.
  auto ids = extract_pack_media(opened->archive, out, {"01HABCDEF", id64, "ABSENT"});
  ASSERT_TRUE(ids) << to_text(ids.error());
  EXPECT_EQ(*ids, (std::vector<std::string>{"01HABCDEF", id64}));
  // Lists the parent of the output folder as well, so a file written through "../" would show up
  // here. "p" is the archive itself.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out", "out/01HABCDEF", "out/" + id64, "p"}));
  EXPECT_EQ(testing::read_file_bytes(out / "01HABCDEF"), "one");
}

TEST(PackReader, UnsafeMediaNamesAreRefused) {
  // Each breaks the id in its own way: a dot, nothing after the slash, 65 characters, a further
  // slash, the parent folder, a byte outside ASCII.
  const std::string names[] = {"media/a.png", "media/", "media/" + std::string(65, 'a'), "media/a/b", "media/..",
                               "media/\x81"};
  for (const auto& name : names) {
    testing::TempFolder dir;
    auto opened = open_pack(ZipBuilder(dir.path() / "p")
                                .add("manifest.json", std::string(kManifest))
                                .add(name, "x", true, /*raw=*/true)
                                .close());
    ASSERT_TRUE(opened) << name;
    // No id is wanted, which shows that names are checked even for media that would not be copied.
    auto ids = extract_pack_media(opened->archive, dir.path(), {});
    ASSERT_FALSE(ids) << name;
    EXPECT_TRUE(to_text(ids.error()).starts_with("The pack has an unsafe file name: media/")) << to_text(ids.error());
  }
}

TEST(PackReader, DamagedMediaIsRefused) {
  testing::TempFolder dir;
  const std::string content = "some stored media bytes";
  // Stored without compression, so the content stands in the file as it is and can be found by
  // searching for it.
  const auto p = ZipBuilder(dir.path() / "p")
                      .add("manifest.json", std::string(kManifest))
                      .add("media/m", content, /*deflate=*/false)
                      .close();
  std::string bytes = testing::read_file_bytes(p);
  // Flips one bit and keeps the length, so only the entry's checksum can give the change away.
  bytes[bytes.find(content) + 2] ^= 1;
  testing::write_file_bytes(p, bytes);
  auto opened = open_pack(p);
  // Opening succeeds because open_pack doesn't read media content; the damage shows only when the
  // entry is copied.
  ASSERT_TRUE(opened);
  auto ids = extract_pack_media(opened->archive, dir.path(), {"m"});
  ASSERT_FALSE(ids);
  EXPECT_TRUE(to_text(ids.error()).starts_with("The pack is damaged: ")) << to_text(ids.error());
  // The entry is still damaged and the folder is missing too, so the test asks only for a failure,
  // not for a certain message.
  EXPECT_FALSE(extract_pack_media(opened->archive, dir.path() / "missing-folder", {"m"}));
}

}  // namespace
}  // namespace corvalith::store
