/*
 * Runs the media library against a real test database and folder, and checks both sides after each
 * step: the row through queries, the file through the file system. Content is mostly a bare
 * signature such as "OggS", since the first bytes alone decide the type. Several tests write rows
 * by hand to reach states the upload path does not produce, such as an unknown kind or an id with
 * a path in it. Those inserts give their values by position and so depend on the column order of
 * the media table.
 */
#include "store/tables/design/media.hpp"

#include <fstream>

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using MediaTest = testing::StoreTest;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A PNG signature followed by zeros, for tests where only type and size matter. The size must be
// at least 8, or the copy would run past the end of the vector.
std::vector<std::uint8_t> png(std::size_t size) {
  std::vector<std::uint8_t> v(size, 0);
  const std::string_view sig = "\x89PNG\r\n\x1a\n";
  std::copy(sig.begin(), sig.end(), v.begin());
  return v;
}

TEST(MediaSniff, TheFirstBytesDecide) {
  struct Case {
    std::string_view content;
    std::optional<std::string_view> mime;
  };
  // The dots stand for bytes the check must ignore, such as the RIFF length. The refused cases
  // each fall just short: a lone 0xFF has no second byte to test, "\x89PNG" is half a signature,
  // and AVI is a RIFF file of a type not accepted.
  const Case cases[] = {
      {"\x89PNG\r\n\x1a\n", "image/png"}, {"\xFF\xD8\xFF", "image/jpeg"},     {"GIF89a", "image/gif"},
      {"RIFF....WEBP", "image/webp"},     {"RIFF....WAVE", "audio/wav"},       {"OggS", "audio/ogg"},
      {"ID3", "audio/mpeg"},              {"\xFF\xFB", "audio/mpeg"},          {"\x1A\x45\xDF\xA3", "video/webm"},
      {"....ftyp", "video/mp4"},          {"\xFF", std::nullopt},              {"RIFF....AVI ", std::nullopt},
      {"\x89PNG", std::nullopt},          {"hello world", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = sniff_media_type(bytes(c.content));
    EXPECT_EQ(got ? std::optional(got->second) : std::nullopt, c.mime) << c.content;
  }
  EXPECT_TRUE(is_known_media_mime("image/png"));
  EXPECT_FALSE(is_known_media_mime("IMAGE/PNG"));
}

// The name says PNG and the bytes say Ogg, which shows that the bytes decide the kind while the
// name is kept as it came.
TEST_F(MediaTest, AStoredItemHasItsFileRowAndCleanName) {
  auto item = store_media_file(db(), "alert.png", bytes("OggS and more"), false);
  ASSERT_TRUE(item) << to_text(item.error());
  EXPECT_EQ(item->kind, MediaKind::Sound);
  EXPECT_EQ(item->mime, "audio/ogg");
  EXPECT_EQ(item->name, "alert.png");
  auto got = get_media(db(), item->id);
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((*got)->first, *item);
  EXPECT_TRUE(std::filesystem::is_regular_file((*got)->second));
  // "OggS and more" is 13 bytes long, so the file holds the content and nothing else.
  EXPECT_EQ(std::filesystem::file_size((*got)->second), 13u);
  EXPECT_EQ(number("SELECT COUNT(*) FROM media WHERE sha256 = '" + sha256_hex(bytes("OggS and more")) + "'"), 1);

  struct Case {
    std::string name;
    bool generated;
    std::string want;
  };
  // The 130-character name is cut to 120. The last two cases differ only in the generated flag,
  // which alone decides whether the reserved speech name gets its prefix.
  const Case names[] = {
      {" \t ", false, "file"},
      {"line\nbreak", false, "linebreak"},
      {std::string(130, 'n'), false, std::string(120, 'n')},
      {"speech.ogg", false, "upload speech.ogg"},
      {"speech.ogg", true, "speech.ogg"},
  };
  for (const auto& c : names) EXPECT_EQ(store_media_file(db(), c.name, bytes("OggS"), c.generated)->name, c.want);
}

// Covers both sides of the image limit: 10,485,760 bytes are stored and 10,485,761 are refused.
TEST_F(MediaTest, RefusalsTouchNothing) {
  auto at_limit = store_media_file(db(), "a.png", png(10'485'760), false);
  EXPECT_TRUE(at_limit);
  ASSERT_TRUE(delete_media(db(), at_limit->id));
  // The accepted upload has created the media folder. Only with it gone can the check at the end
  // prove that a refused upload does not create it again.
  std::filesystem::remove_all(dir_.path() / "media");
  struct Case {
    std::vector<std::uint8_t> content;
    std::string_view want;
  };
  const Case cases[] = {
      {png(10'485'761), "Images can be up to 10 MB."},
      {{}, "The file is empty."},
      {bytes("x"), "That file type isn't supported. Use PNG, JPEG, GIF or WebP for images, MP3, OGG or WAV for sounds, "
                   "and WebM or MP4 for videos."},
  };
  for (const auto& c : cases) {
    auto r = store_media_file(db(), "a", c.content, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(to_text(r.error()), c.want);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "media"));
  EXPECT_EQ(number("SELECT COUNT(*) FROM media"), 0);
}

TEST_F(MediaTest, AFailedInsertRemovesTheMovedFile) {
  // The trigger makes the insert fail at the last step, when the file already has its final name.
  // An empty folder afterwards means that neither that file nor the partial one is left.
  run("CREATE TRIGGER no_media BEFORE INSERT ON media BEGIN SELECT RAISE(ABORT, 'full'); END");
  auto r = store_media_file(db(), "a", bytes("OggS"), false);
  ASSERT_FALSE(r);
  EXPECT_EQ(to_text(r.error()), "database error: full");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "media"));
}

TEST_F(MediaTest, DuplicatesAndLookupsByDigest) {
  auto a = store_media_file(db(), "a", bytes("OggS"), false);
  auto b = store_media_file(db(), "b", bytes("OggS"), false);
  ASSERT_NE(a->id, b->id);
  // Both items may have been stored in the same millisecond. Moving the first back by 10 makes it
  // the older one for certain, so the lookup has a single right answer.
  run("UPDATE media SET created_at = created_at - 10 WHERE id = '" + a->id + "'");
  const std::string digest = sha256_hex(bytes("OggS"));
  EXPECT_EQ(*find_media_by_sha256(db(), digest), a->id);
  std::filesystem::remove(dir_.path() / "media" / a->id);
  EXPECT_EQ(*find_media_by_sha256(db(), digest), std::nullopt);  // only the oldest row counts
  EXPECT_TRUE(delete_media(db(), a->id));                       // its file is gone already
  EXPECT_EQ(to_text(delete_media(db(), a->id).error()), "media not found");
  auto list = list_media(db());
  ASSERT_EQ(list->size(), 1u);
  // A kind that media_row does not know. The item still stored is sound, yet the whole list fails
  // because of this one row.
  run("INSERT INTO media VALUES ('x', 'gif', 'n', 'image/gif', 1, '', 0)");
  EXPECT_FALSE(list_media(db()));
}

TEST_F(MediaTest, PruningTakesOldSpeechOnlyAndKeepsTheKept) {
  auto old_speech = store_media_file(db(), "speech.wav", bytes("RIFF....WAVE"), true);
  auto kept = store_media_file(db(), "speech.ogg", bytes("OggS"), true);
  auto upload = store_media_file(db(), "speech.ogg", bytes("OggS"), false);
  // One second after the first item, which leaves room for the other two to have been created by
  // then. Age then protects none of them, and only the keep list and the upload prefix can.
  const std::int64_t later = old_speech->created_at + 1000;
  // The bound equals the item's own creation time, and since the comparison is strict nothing is
  // pruned.
  EXPECT_EQ(*prune_speech_media(db(), old_speech->created_at, {}), 0u);
  const std::string keep[] = {kept->id};
  EXPECT_EQ(*prune_speech_media(db(), later, keep), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "media" / old_speech->id));
  EXPECT_TRUE(*get_media(db(), kept->id));
  EXPECT_TRUE(*get_media(db(), upload->id));
}

// A damaged or foreign row's id never becomes a path outside the folder: no
// file is served, found by digest or removed for it.
TEST_F(MediaTest, ARowWhoseIdIsNoFileNameNamesNoFile) {
  // The database file lies one level above the media folder, so the id "../corvalith.db" would
  // lead straight to it if it were joined to the folder unchecked.
  const auto outside = dir_.path() / "corvalith.db";
  ASSERT_TRUE(std::filesystem::exists(outside));
  // The folder has to exist, because on POSIX systems a path through "media/.." only resolves when
  // media is there. Without it the file could survive for the wrong reason.
  std::filesystem::create_directories(dir_.path() / "media");
  run("INSERT INTO media VALUES ('../corvalith.db', 'image', 'n', 'image/png', 1, 'd1', 0)");
  EXPECT_EQ(*get_media(db(), "../corvalith.db"), std::nullopt);
  EXPECT_EQ(*find_media_by_sha256(db(), "d1"), std::nullopt);
  // Turns the row into old generated speech, created at 0 and so before the bound of 1. Pruning
  // counts it because the row goes, although no file is removed for it.
  run("UPDATE media SET name = 'speech.wav', kind = 'sound'");
  EXPECT_EQ(*prune_speech_media(db(), 1, {}), 1u);
  // Pruning has deleted the row, so it is put back for delete_media to meet the same id.
  run("INSERT INTO media VALUES ('../corvalith.db', 'image', 'n', 'image/png', 1, 'd1', 0)");
  EXPECT_TRUE(delete_media(db(), "../corvalith.db"));
  EXPECT_TRUE(std::filesystem::exists(outside));
  // One character over the limit of 64.
  const std::string too_long(65, 'a');
  for (std::string_view id : {std::string_view(), std::string_view("a/b"), std::string_view(".."),
                              std::string_view("a.png"), std::string_view(too_long)}) {
    EXPECT_EQ(media_file_path(db(), id), std::nullopt) << id;
  }
  EXPECT_EQ(media_file_path(db(), "01HX"), dir_.path() / "media" / "01HX");
}

TEST_F(MediaTest, ReadingAFileAppliesTheSameRules) {
  const auto p = dir_.path() / "in.bin";
  for (auto [content, ok] : {std::pair{std::string("OggS!"), true}, std::pair{std::string("x"), false},
                             std::pair{std::string(), false}}) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. Opening it again on the next turn empties it first.
    std::ofstream(p, std::ios::binary) << content;
    auto r = read_media_file(p);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->has_value(), ok) << content;
  }
  // A file that cannot be read is an error, unlike the refused contents above, which succeed with
  // none.
  EXPECT_TRUE(read_media_file(dir_.path() / "missing").error().is<StoreError::File>());
}

}  // namespace
}  // namespace corvalith::store
