/*
 * Runs the ZIP writer and reader against each other in temporary folders, and against libzip
 * itself where the wrapper does not expose a detail. Tests that need a broken or unusual archive
 * first build a sound one, then change its bytes or make it with libzip directly. Each written
 * archive has to be finished before a reader opens it, because the entries reach the file only
 * then. Error tests tell apart the three places a failure can show: opening, an entry's data, and
 * writing.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <future>
#include <fstream>

#include "store/archive/zip_reader.hpp"
#include "store/archive/zip_writer.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

using testing::read_all;
using testing::write_plain;

// Overwrites four bytes starting at `at`, low byte first as ZIP headers store their numbers: 100
// becomes 64 00 00 00 in hex. The length stays the same, so the offsets recorded elsewhere in the
// archive still hold; `at` + 4 must lie within the string.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

TEST(Zip, WrittenEntriesReadBackWithTheFixedTimeAndTheirCompression) {
  testing::TempFolder dir;
  const auto media = dir.path() / "clip.bin";
  write_plain(media, std::string(300000, 'm'));
  const auto archive = dir.path() / "a.zip";
  {
    auto w = ZipWriter::create(archive);
    ASSERT_TRUE(w) << to_text(w.error());
    ASSERT_TRUE(w->add_bytes("settings.json", std::string(1000, 'x'), ZipCompression::Deflate));
    ASSERT_TRUE(w->add_file("media/abc", media, ZipCompression::Store));
    ASSERT_TRUE(w->add_bytes("manifest.json", "{}", ZipCompression::Deflate));
    ASSERT_TRUE(w->finish());
  }
  // The result is an error code, so false means that the flush succeeded.
  ASSERT_FALSE(sync_file(archive));

  auto r = ZipReader::open(archive);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->entry_count(), 3u);
  EXPECT_EQ(r->entry(1)->name, "media/abc");
  EXPECT_EQ(r->entry(1)->size, 300000u);
  EXPECT_EQ(r->find("manifest.json"), 2u);
  // Lookup is by exact bytes, so a different case is a different name.
  EXPECT_EQ(r->find("Manifest.json"), std::nullopt);
  EXPECT_EQ(r->read(0, 1000).value(), std::string(1000, 'x'));
  EXPECT_EQ(r->read(1, 1 << 20).value(), std::string(300000, 'm'));
  const auto copy = dir.path() / "copy";
  // The cap equals the entry's size here, so the whole entry is copied and the count does not pass
  // the cap.
  EXPECT_EQ(r->copy_to_file(1, copy, 300000).value(), 300000u);
  EXPECT_EQ(read_all(copy), std::string(300000, 'm'));

  // Every entry: 1980-01-01 00:00:00; JSON deflated, media stored.
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, nullptr);
  ASSERT_NE(z, nullptr);
  for (zip_uint64_t i = 0; i < 3; ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, i, 0, &st), 0);
    std::tm tm{};
    // ZIP times carry no time zone and libzip turns them into `mtime` as local time, so only the
    // local conversion gives the stored fields back, whatever zone the test runs in.
    localtime_r(&st.mtime, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 1980);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_hour + tm.tm_min + tm.tm_sec, 0);
    EXPECT_EQ(st.comp_method, i == 1 ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << i;
  }
  zip_discard(z);
}

// The missing folder may be reported when the archive is created or only when it is written, so
// both paths are accepted as long as the error has text. The fixed codes below then check the
// wording: a write error adds the system's reason, while a memory error has no system part and
// ends after libzip's own words.
TEST(Zip, WriterErrorsCarryLibzipsText) {
  auto w = ZipWriter::create("/nonexistent-folder/a.zip");
  if (w) {
    ASSERT_TRUE(w->add_bytes("a", "b", ZipCompression::Deflate));
    auto done = w->finish();
    ASSERT_FALSE(done);
    EXPECT_FALSE(to_text(done.error()).empty());
  } else {
    EXPECT_FALSE(to_text(w.error()).empty());
  }
  EXPECT_EQ(to_text(ZipWriteError{ZIP_ER_WRITE, ENOSPC}), "Write error: No space left on device");
  EXPECT_EQ(zip_write_error_code(ZipArchiveKind::Pack, {ZIP_ER_WRITE, ENOSPC}).message(),
            "the pack couldn't be written: Write error: No space left on device");
  EXPECT_EQ(zip_write_error_code(ZipArchiveKind::DesignFile, {ZIP_ER_MEMORY, 0}).message(),
            "the design file couldn't be written: Malloc failure");
}

// Only the last extension is replaced, so "a.b.c" keeps "a.b"; a leading dot, as in ".hidden",
// begins a name and not an extension, so the suffix is added after it.
TEST(Zip, PartialNames) {
  struct Case {
    std::string_view target, want;
  };
  constexpr Case kCases[] = {
      {"/d/a.corvapack", "/d/a.corvapack.partial"}, {"/d/a.zip", "/d/a.corvapack.partial"},
      {"/d/backup", "/d/backup.corvapack.partial"}, {"/d/.hidden", "/d/.hidden.corvapack.partial"},
      {"/d/a.b.c", "/d/a.b.corvapack.partial"},
  };
  for (const auto& c : kCases) EXPECT_EQ(partial_archive_path(c.target, "corvapack"), std::filesystem::path(c.want));
}

// The entry holds 5000 bytes. A cap of 5000 returns them all, and a cap of 10 returns 11, so a
// caller compares the length with its cap to learn that the entry was too large.
TEST(Zip, ReadsStopAtTheCap) {
  testing::TempFolder dir;
  const auto archive = dir.path() / "a.zip";
  {
    auto w = ZipWriter::create(archive).value();
    ASSERT_TRUE(w.add_bytes("big", std::string(5000, 'b'), ZipCompression::Deflate));
    ASSERT_TRUE(w.finish());
  }
  auto r = ZipReader::open(archive).value();
  EXPECT_EQ(r.read(0, 5000)->size(), 5000u);
  EXPECT_EQ(r.read(0, 4999)->size(), 5000u);  // one byte over the cap tells the caller
  EXPECT_EQ(r.read(0, 10)->size(), 11u);
  EXPECT_EQ(r.copy_to_file(0, dir.path() / "c", 10).value(), 11u);
}

TEST(Zip, DamagedDataIsRefused) {
  testing::TempFolder dir;
  const auto archive = dir.path() / "a.zip";
  const std::string content = "stored content that will be bent";
  {
    auto w = ZipWriter::create(archive).value();
    // Stored without compression, so that the text can be found as it is in the archive's bytes.
    ASSERT_TRUE(w.add_bytes("s", content, ZipCompression::Store));
    ASSERT_TRUE(w.add_bytes("d", std::string(10000, 'd'), ZipCompression::Deflate));
    ASSERT_TRUE(w.finish());
  }
  const std::string good = read_all(archive);

  // A changed byte fails the CRC-32 check.
  std::string bent = good;
  // Flips one bit of the fourth character, turning "r" into "R". The length is unchanged, so the
  // headers still fit and only the checksum can tell.
  bent[bent.find(content) + 3] ^= 0x20;
  write_plain(archive, bent);
  {
    auto r = ZipReader::open(archive).value();
    auto got = r.read(0, 1 << 20);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, ZipReadError::Kind::Data);
    // The damage stays with its own entry: the other one still reads.
    EXPECT_TRUE(r.read(1, 1 << 20));
  }

  // Headers that declare less than the data holds: never more than declared is taken.
  std::string lying = good;
  // The search starts at 1 because the first entry's local header sits at offset 0.
  const std::size_t local = lying.find(std::string("PK\x03\x04", 4), 1);  // the second entry's local header
  const std::size_t central = lying.find(std::string("PK\x01\x02", 4));
  const std::size_t central2 = lying.find(std::string("PK\x01\x02", 4), central + 4);
  // The uncompressed size is 22 bytes into a local header and 24 bytes into a central one. Both
  // get the same 100, so the two headers agree with each other and only the 10000 bytes of data
  // contradict them.
  put_u32(lying, local + 22, 100);
  put_u32(lying, central2 + 24, 100);
  write_plain(archive, lying);
  {
    auto r = ZipReader::open(archive).value();
    EXPECT_EQ(r.entry(1)->size, 100u);
    auto got = r.read(1, 1 << 20);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, ZipReadError::Kind::Data);
  }
}

TEST(Zip, NamesAreUtf8ElseCodePage437) {
  EXPECT_EQ(zip_name_text("media/\xc3\xbc"), "media/\xc3\xbc");
  // These bytes are not valid UTF-8, so each is looked up in code page 437: 81 is ü, 9b is ¢ and
  // e1 is ß, while the plain "x" stays.
  EXPECT_EQ(zip_name_text("\x81\x9b\xe1x"), "\xc3\xbc\xc2\xa2\xc3\x9fx");

  testing::TempFolder dir;
  const auto archive = dir.path() / "a.zip";
  // Built with libzip directly, because ZipWriter passes its names as UTF-8 and could not store
  // this one.
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE, nullptr);
  ASSERT_NE(z, nullptr);
  zip_source_t* s = zip_source_buffer(z, "x", 1, 0);
  ASSERT_GE(zip_file_add(z, "caf\x82", s, ZIP_FL_ENC_CP437), 0);
  ASSERT_EQ(zip_close(z), 0);
  auto r = ZipReader::open(archive).value();
  EXPECT_EQ(r.entry(0)->name, "caf\xc3\xa9");
  // The search compares the converted text, so a name taken from `entry` can be handed back to
  // `find`.
  EXPECT_EQ(r.find("caf\xc3\xa9"), 0u);
}

// A missing file carries the system's error and leaves `not_a_zip` false; a file that opens but
// holds no archive sets it. Callers can word the two cases differently.
TEST(Zip, OpeningSomethingElse) {
  testing::TempFolder dir;
  auto missing = ZipReader::open(dir.path() / "none.zip");
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().not_a_zip);
  EXPECT_EQ(missing.error().io, std::errc::no_such_file_or_directory);
  write_plain(dir.path() / "text.zip", "just some text, not an archive");
  auto text = ZipReader::open(dir.path() / "text.zip");
  ASSERT_FALSE(text);
  EXPECT_TRUE(text.error().not_a_zip);
}

// A FIFO, a device or a folder given as an archive is refused at once: a
// FIFO would otherwise hold the open until something wrote to it.
TEST(Zip, OnlyRegularFilesAreOpened) {
  testing::TempFolder dir;
  const auto fifo = dir.path() / "pack.corvapack";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::filesystem::path& p : {fifo, std::filesystem::path("/dev/zero"), dir.path()}) {
    // Runs on its own thread so that a blocked open can be noticed. The future waits for that
    // thread when it is destroyed, so a stuck open has to be released before the test can leave.
    auto opening = std::async(std::launch::async, [p] { return ZipReader::open(p); });
    if (opening.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      // Let the blocked open go, so the test ends with its failure.
      const int w = ::open(fifo.c_str(), O_WRONLY);
      if (w >= 0) ::close(w);
      FAIL() << p << " blocked the open";
    }
    auto opened = opening.get();
    ASSERT_FALSE(opened) << p;
    EXPECT_TRUE(opened.error().not_a_zip) << p;
  }
}

}  // namespace
}  // namespace corvalith::store
