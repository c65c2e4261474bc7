/*
 * Checks which archives the design-file reader turns away and with what message. Most cases build
 * a small archive in a temporary folder, open it with open_design_file and compare the outcome
 * with the exact text a user would see. Faults in names, sizes, manifest and design count must
 * show up at that first step. Media faults must not: those archives open, and extract_design_media
 * then refuses them. Limits are mostly tested one byte or one entry past the allowed value.
 */
#include "store/design/design_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include <fmt/format.h>

#include "store/tables/design/media.hpp"
#include "store/testing/temp_folder.hpp"
#include "store/testing/zip_builder.hpp"

namespace corvalith::store {
namespace {

using testing::ZipBuilder;

// The 8-byte PNG signature and 40 filler bytes, 48 in all, which is the "bytes" value the manifest
// in the media test gives. It is no decodable picture, yet the media rules accept it, so they
// can't depend on a full decode.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');

std::string digest_of(std::string_view bytes) {
  return sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Both arguments are pasted in as raw JSON, so the version becomes a number and `files` has to be
// a complete object. The doubled braces are fmt's escape for single ones. "designs" stays 1
// however many design entries a test adds.
std::string manifest(std::string_view version = "1", std::string_view files = "{}") {
  return fmt::format(
      R"({{"format":"corvadesign","version":{},"app_version":"4.1.1","created_at":1,"name":"Neon","kind":"alert","designs":1,"files":{}}})",
      version, files);
}

// Gives success a text of its own, so a file that opens by mistake fails the comparison with a
// readable "opened".
std::string refusal(const DesignResult<OpenedDesignFile>& r) { return r ? "opened" : to_text(r.error()); }

// Names are matched exactly and with regard to case. The pairs around each limit matter most: an
// 8-character design name passes and a 9-character one doesn't, and a digest needs exactly 64
// lower-case hex digits, so 63, 65 and capital letters are all forbidden.
TEST(DesignReader, EntryNames) {
  const std::string hex(64, 'a');
  struct Case {
    std::string name;
    DesignEntryKind want;
  };
  const Case cases[] = {
      {"designs/", DesignEntryKind::Folder},
      {"media/", DesignEntryKind::Folder},
      {"manifest.json", DesignEntryKind::Manifest},
      {"preview.webp", DesignEntryKind::Preview},
      {"preview.gif", DesignEntryKind::Forbidden},
      {"designs/1.json", DesignEntryKind::Design},
      {"designs/Ab3xYz90.json", DesignEntryKind::Design},
      {"designs/123456789.json", DesignEntryKind::Forbidden},
      {"designs/.json", DesignEntryKind::Forbidden},
      {"designs/a-b.json", DesignEntryKind::Forbidden},
      {"Designs/1.json", DesignEntryKind::Forbidden},
      {"designs/1.JSON", DesignEntryKind::Forbidden},
      {"designs/a/1.json", DesignEntryKind::Forbidden},
      {"media/" + hex + ".png", DesignEntryKind::Media},
      {"media/" + hex + ".jpeg", DesignEntryKind::Media},
      {"media/" + hex + ".jpg", DesignEntryKind::Media},
      {"media/" + hex + ".webm", DesignEntryKind::Media},
      {"media/" + hex + ".PNG", DesignEntryKind::Forbidden},
      {"media/" + std::string(64, 'A') + ".png", DesignEntryKind::Forbidden},
      {"media/" + std::string(63, 'a') + ".png", DesignEntryKind::Forbidden},
      {"media/" + std::string(65, 'a') + ".png", DesignEntryKind::Forbidden},
      {"media/" + hex + ".png.png", DesignEntryKind::Forbidden},
      {"media/" + hex + ".exe", DesignEntryKind::Forbidden},
      {"media/" + hex, DesignEntryKind::Forbidden},
      {"../manifest.json", DesignEntryKind::Forbidden},
      {"run.exe", DesignEntryKind::Forbidden},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_design_entry(c.name), c.want) << c.name;
}

// Several cases break more than one rule, so the expected message also fixes the order of the
// checks. Reordering them in the reader can fail this test even if every bad file is still
// refused.
TEST(DesignReader, RefusalsBeforeAnythingIsRead) {
  testing::TempFolder dir;
  struct Case {
    // Builds the bad file inside the folder it is given and returns the path to open.
    std::function<std::filesystem::path(const std::filesystem::path&)> make;
    std::string want;
  };
  // Longer than the 80 characters the message quotes, so the case also proves that an overlong
  // name is cut.
  const std::string long_name(100, 'x');
  const Case cases[] = {
      {[&](const auto& d) {
         testing::write_file_bytes(d / "t", "text");
         return d / "t";
       },
       "That file isn't a .corvadesign."},
      {[&](const auto& d) { return ZipBuilder(d / "z").add("designs/1.json", "{}").close(); },
       "That file isn't a .corvadesign."},
      {[&](const auto& d) { return ZipBuilder(d / "z").add("manifest.json", manifest()).add(long_name, "").close(); },
       "The design file has a file Corvalith never imports: \"" + std::string(80, 'x') +
           "\". Design files only carry designs, pictures, sounds and videos."},
      {[&](const auto& d) {
         ZipBuilder b(d / "z");
         b.add("manifest.json", manifest());
         // With the manifest this makes 301 entries, one over the limit. It is also far beyond 10
         // designs, so the entry count has to be checked first for this message to appear.
         for (int i = 0; i < 300; ++i) b.add("designs/" + std::to_string(i) + ".json", "{}");
         return b.close();
       },
       "The design file has more than 300 files."},
      {[&](const auto& d) {
         auto p = ZipBuilder(d / "z").add("manifest.json", manifest()).add("designs/1.json", std::string(100, ' ')).close();
         // Entry 1 is the design, as the manifest is entry 0. Only its declared size changes, to
         // 400 MiB plus one byte, while the archive itself stays tiny. The total must therefore be
         // judged from the declared sizes, without unpacking.
         testing::set_declared_size(p, 1, 419430401);
         return p;
       },
       "The design file unpacks to more than 400 MB, the most Corvalith imports."},
      {[&](const auto& d) {
         const auto p = d / "fifo.corvadesign";
         // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
         // here. A reader that opened it that way would hang the test instead of failing it.
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         return p;
       },
       "That file isn't a .corvadesign."},
      {[&](const auto& d) {
         const auto p = d / "sparse";
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
         // Extends the empty file to 100 MiB plus one byte without writing any data. The content
         // is all zeros and no archive, so getting the size message shows that the size is checked
         // before the format.
         EXPECT_EQ(::ftruncate(fd, 104857601), 0);
         ::close(fd);
         return p;
       },
       "Design files can be up to 100 MB."},
      {[&](const auto& d) { return ZipBuilder(d / "z").add("manifest.json", manifest()).close(); },
       "The design file has no designs in it."},
      {[&](const auto& d) {
         return ZipBuilder(d / "z").add("manifest.json", manifest("2")).add("designs/1.json", "{}").close();
       },
       "This design file was made by a newer Corvalith (format 2). Update Corvalith, then import it."},
      {[&](const auto& d) {
         return ZipBuilder(d / "z").add("manifest.json", "{\"format\":\"corvapack\"}").add("designs/1.json", "{}").close();
       },
       "That file isn't a .corvadesign."},
      {[&](const auto& d) {
         // Spaces alone aren't valid JSON either. At 2 MiB plus one byte the size refusal has to
         // come before any parsing.
         return ZipBuilder(d / "z").add("manifest.json", std::string(2097153, ' ')).add("designs/1.json", "{}").close();
       },
       "\"manifest.json\" in the design file is over 2 MB."},
      {[&](const auto& d) {
         ZipBuilder b(d / "z");
         b.add("manifest.json", manifest());
         // The manifest still says 1 design, so the limit is applied to the entries really
         // present.
         for (int i = 0; i < 11; ++i) b.add("designs/" + std::to_string(i) + ".json", "{}");
         return b.close();
       },
       "A design file can hold up to 10 designs."},
  };
  for (const auto& c : cases) {
    // Most cases name their archive "z", so each one gets a fresh folder.
    testing::TempFolder d;
    EXPECT_EQ(refusal(open_design_file(c.make(d.path()))), c.want);
  }
  // A path that doesn't exist is not reported as a bad design file. Only the start of the text is
  // compared, as the rest may depend on the system.
  EXPECT_TRUE(refusal(open_design_file(dir.path() / "none")).starts_with("file error: "));
}

// The manifest is the last entry, so its place in the archive must not matter. The folder and
// preview entries are allowed but stay out of design_entries. Version 0 is accepted, and a
// manifest without "files" gives an empty map.
TEST(DesignReader, DesignEntriesInNameOrderAndAnOlderVersion) {
  testing::TempFolder dir;
  auto opened = open_design_file(ZipBuilder(dir.path() / "z")
                                     .add("designs/2.json", "{}")
                                     .add("designs/", "")
                                     .add("preview.png", "")
                                     .add("designs/10.json", "{}")
                                     .add("manifest.json",
                                          R"({"format":"corvadesign","version":0,"app_version":"","created_at":1,)"
                                          R"("name":"N","kind":"alert","designs":2})")
                                     .close());
  ASSERT_TRUE(opened) << refusal(opened);
  // Byte order, not number order: '1' sorts before '2', so 10.json comes first although 2.json was
  // added first.
  EXPECT_EQ(opened->design_entries, (std::vector<std::string>{"designs/10.json", "designs/2.json"}));
  EXPECT_TRUE(opened->manifest.files.empty());
  EXPECT_EQ(read_design_entry(opened->archive, "designs/2.json").value(), "{}");
}

// Each archive holds one media entry, and each bad one breaks a single rule. The text and the
// empty file carry their correct digests, so only their content can be the reason for refusal.
TEST(DesignReader, MediaAreCheckedAgainstTheirNameTheManifestAndTheMediaRules) {
  const std::string good = kPng;
  const std::string d = digest_of(good);
  const std::string text = "just text";
  // 8 + 10485761 = 10485769 bytes, 9 over the 10 MiB allowed for images but well below the 50 MiB
  // allowed for any media entry, so it is the image rule that answers.
  const std::string big = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(10485761, 'b');
  struct Case {
    std::string name, bytes, files, want;
  };
  const Case cases[] = {
      {"media/" + d + ".png", good, "{}", "ok"},
      {"media/" + d + ".gif", good, "{}", "ok"},  // the type comes from the bytes, not the name
      {"media/" + std::string(64, '0') + ".png", good, "{}",
       "The design file is damaged: \"media/" + std::string(64, '0') + ".png\" doesn't match its checksum."},
      {"media/" + d + ".png", good,
       R"({"media/)" + d + R"(.png":{"sha256":")" + std::string(64, 'f') + R"(","bytes":48,"mime":"image/png"}})",
       "The design file is damaged: the manifest's checksum for \"media/" + d + ".png\" is wrong."},
      {"media/" + digest_of(text) + ".png", text, "{}",
       "\"media/" + digest_of(text) + ".png\" isn't a picture, sound or video Corvalith can play (PNG, JPEG, GIF, "
       "WebP, MP3, OGG, WAV, WebM or MP4)."},
      {"media/" + digest_of("") + ".mp3", "", "{}",
       "\"media/" + digest_of("") + ".mp3\" isn't a picture, sound or video Corvalith can play (PNG, JPEG, GIF, "
       "WebP, MP3, OGG, WAV, WebM or MP4)."},
      {"media/" + digest_of(big) + ".png", big, "{}",
       "\"media/" + digest_of(big) + ".png\" is too big. Images can be up to 10 MB."},
  };
  for (const auto& c : cases) {
    testing::TempFolder dir;
    auto opened = open_design_file(ZipBuilder(dir.path() / "z")
                                       .add("manifest.json", manifest("1", c.files))
                                       .add("designs/1.json", "{}")
                                       .add(c.name, c.bytes)
                                       .close());
    // Opening must succeed even for the bad entries, since media bytes are first checked during
    // extraction.
    ASSERT_TRUE(opened) << refusal(opened);
    const auto out = dir.path() / "out";
    std::filesystem::create_directories(out);
    auto media = extract_design_media(*opened, out);
    EXPECT_EQ(media ? std::string("ok") : to_text(media.error()), c.want) << c.name;
    if (media) {
      ASSERT_EQ(media->size(), 1u);
      // Skips the 6 characters of "media/" and takes the 64 of the digest. The extracted file has
      // no extension.
      EXPECT_EQ(media->front().path, out / c.name.substr(6, 64));
    }
  }
}

// The entry holds one byte but declares 50 MiB plus one. That is still below the 400 MiB total, so
// the archive opens and the refusal comes from extraction. The name is not the digest of "x"
// either, so the declared size has to be checked before the checksum.
TEST(DesignReader, AMediaEntryOver50MiBIsRefusedByItsHeader) {
  testing::TempFolder dir;
  const std::string name = "media/" + std::string(64, 'a') + ".mp4";
  auto p = ZipBuilder(dir.path() / "z").add("manifest.json", manifest()).add("designs/1.json", "{}").add(name, "x").close();
  testing::set_declared_size(p, 2, 52428801);
  auto opened = open_design_file(p);
  ASSERT_TRUE(opened) << refusal(opened);
  auto media = extract_design_media(*opened, dir.path());
  ASSERT_FALSE(media);
  EXPECT_EQ(to_text(media.error()), "\"" + name + "\" is over 50 MB, the most for one file.");
}

}  // namespace
}  // namespace corvalith::store
