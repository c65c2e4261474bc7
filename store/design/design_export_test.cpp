/*
 * Exports small designs to a temporary folder and checks the result from three sides: the returned
 * manifest, the raw zip entries read with libzip, and the project's own reader. The designs are
 * built from JSON text, and the media helper adds a database row with or without a file behind it,
 * which gives the usable, unusable and missing cases. Expected entry names are computed from the
 * content's digest, since the row's own digest is only a filler.
 */
#include "store/design/design_export.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "store/design/design_reader.hpp"
#include "store/tables/design/media.hpp"
#include "store/testing/test_db.hpp"
#include "store/testing/zip_builder.hpp"

namespace corvalith::store {
namespace {

// The length is given explicitly: eight signature bytes and 40 of filler make 48, enough for the
// content to be recognised as PNG.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');
const std::string kGif = "GIF89a" + std::string(30, 'g');

std::string digest_of(std::string_view bytes) {
  return sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// The text is a format string, so doubled braces stand for single ones. The config is pasted in as
// raw JSON, and the alert id is either quoted or written as null. built_in and branded start out
// true, so that the export has something to clear.
core::Design theme(std::string_view config, std::optional<std::string_view> alert = "alert1") {
  return json::from_text<core::Design>(fmt::format(
             R"({{"schema":1,"id":"theme1","name":"Neon","tags":{{"style":"bold","motion":"smooth"}},"built_in":true,)"
             R"("branded":true,"origin":{{"type":"scratch"}},"kind":"theme","content":{{"scenes":[{{"key":"s","name":"S",)"
             R"("width":1920,"height":1080,"background":null,"layers":[{{"id":"w1","kind":"layer","x":0,"y":0,"w":10,)"
             R"("h":10,"config":{}}}]}}],"alert_design":{}}}}})",
             config, alert ? fmt::format("\"{}\"", *alert) : "null"))
      .value();
}

// Its id is the one that theme() names by default, so exporting both keeps the link between them.
core::Design alert_design() {
  return json::from_text<core::Design>(
             R"({"schema":1,"id":"alert1","name":"Neon alerts","tags":{"style":"bold","motion":"smooth"},)"
             R"("origin":{"type":"scratch"},"kind":"alert","content":{"events":{},"platform_events":{}}})")
      .value();
}

struct Entry {
  std::string name;
  std::string bytes;
  bool stored = false;
};

std::vector<Entry> entries_of(const std::filesystem::path& archive) {
  std::vector<Entry> out;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, nullptr);
  // An archive that can't be opened gives an empty list, which the callers' size assertions then
  // catch.
  if (z == nullptr) return out;
  // Goes by index, so the result keeps the order in which the archive lists its entries.
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, i, 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, i, 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    out.push_back({st.name, std::move(bytes), st.comp_method == ZIP_CM_STORE});
  }
  // Closes the archive without writing anything back.
  zip_discard(z);
  return out;
}

class DesignExport : public testing::StoreTest {
 protected:
  // Adds a media row whose type, size and digest are fixed and needn't match the file. With
  // nullopt no file is written, which leaves a row that points to nothing.
  void media(std::string_view id, const std::optional<std::string>& bytes) {
    run(fmt::format("INSERT INTO media(id, kind, name, mime, bytes, sha256, created_at) VALUES ('{}', 'image', 'n', "
                    "'image/png', 1, 'x', 1)",
                    id));
    if (!bytes) return;
    std::filesystem::create_directories(dir_.path() / "media");
    testing::write_file_bytes(dir_.path() / "media" / std::string(id), *bytes);
  }
};

TEST_F(DesignExport, AThemeWithItsAlertDesignAndTheirMedia) {
  media("M1", kPng);
  media("M2", kGif);
  media("TEXT", std::string("not a picture"));
  // M1 is used twice and M2 once; GONE has no row, and TEXT has a row and a file, but its content
  // is no known media type.
  const auto t = theme(
      R"({"media":"M1","poster":"M1","alt_media":"M2","loop_media":"GONE","on_show_media":"TEXT","x":"asset:glow"})");
  const auto target = dir_.path() / "neon.corvadesign";
  auto manifest = export_design(db(), t, alert_design(), target, "4.1.1");
  ASSERT_TRUE(manifest) << to_text(manifest.error());
  EXPECT_EQ(manifest->format, "corvadesign");
  EXPECT_EQ(manifest->version, 1u);
  EXPECT_EQ(manifest->name, "Neon");
  EXPECT_EQ(manifest->kind, "theme");
  EXPECT_EQ(manifest->designs, 2u);
  const std::string png_entry = "media/" + digest_of(kPng) + ".png";
  const std::string gif_entry = "media/" + digest_of(kGif) + ".gif";
  // Only M1 and M2 are carried, and M1's two uses share one entry.
  ASSERT_EQ(manifest->files.size(), 2u);
  EXPECT_EQ(manifest->files[png_entry], (FileEntry{digest_of(kPng), kPng.size(), "image/png"}));

  const auto entries = entries_of(target);
  // One manifest, two designs and two media files.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].name, "manifest.json");
  EXPECT_EQ(entries[1].name, "designs/1.json");
  EXPECT_EQ(entries[2].name, "designs/2.json");
  // Media entries are sorted by name and the names start with a digest, so which picture comes
  // first depends on the hashes; min and max avoid fixing that order.
  EXPECT_EQ(entries[3].name, std::min(png_entry, gif_entry));
  EXPECT_EQ(entries[4].name, std::max(png_entry, gif_entry));
  EXPECT_TRUE(entries[3].stored);
  EXPECT_FALSE(entries[1].stored);
  // The manifest inside the archive must equal the one returned to the caller.
  EXPECT_EQ(json::from_text<DesignManifest>(entries[0].bytes).value(), *manifest);

  const auto written = json::from_text<core::Design>(entries[1].bytes).value();
  EXPECT_FALSE(written.built_in);
  EXPECT_FALSE(written.branded);
  EXPECT_EQ(written.id, "theme1");
  const auto& content = std::get<core::ThemeContent>(written.content);
  EXPECT_EQ(content.alert_design, "alert1");
  const auto& config = content.scenes[0].layers[0].config;
  EXPECT_EQ(config.at("media"), digest_of(kPng));
  EXPECT_EQ(config.at("poster"), digest_of(kPng));
  EXPECT_EQ(config.at("alt_media"), digest_of(kGif));
  EXPECT_EQ(config.at("loop_media"), "GONE");     // no such media: left as it was
  EXPECT_EQ(config.at("on_show_media"), "TEXT");  // not a usable file: left out
  // The partial file was renamed onto the target, so its name must be gone.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "neon.corvadesign.partial"));

  // What the export writes, the reader takes.
  auto opened = open_design_file(target);
  ASSERT_TRUE(opened) << to_text(opened.error());
  const auto out = dir_.path() / "check";
  std::filesystem::create_directories(out);
  EXPECT_EQ(extract_design_media(*opened, out)->size(), 2u);
}

TEST_F(DesignExport, ADesignAloneAndATargetWithoutExtension) {
  const auto target = dir_.path() / "neon";
  auto manifest = export_design(db(), theme(R"({})"), std::nullopt, target, "4.1.1");
  ASSERT_TRUE(manifest) << to_text(manifest.error());
  EXPECT_TRUE(manifest->files.empty());
  const auto entries = entries_of(target);
  // The manifest and a single design, with no media entries.
  ASSERT_EQ(entries.size(), 2u);
  // The theme names an alert design the file doesn't carry: it names none.
  EXPECT_EQ(std::get<core::ThemeContent>(json::from_text<core::Design>(entries[1].bytes)->content).alert_design,
            std::nullopt);
  // An empty file list is written as an empty object and not left out.
  EXPECT_NE(entries[0].bytes.find("\"files\": {}"), std::string::npos);
}

TEST_F(DesignExport, AMediaFileMissingFromTheFolderFailsTheExport) {
  media("M1", std::nullopt);
  const auto target = dir_.path() / "neon.corvadesign";
  // Stands for an earlier export, to show that a failed one doesn't touch it.
  testing::write_file_bytes(target, "old");
  auto manifest = export_design(db(), theme(R"({"media":"M1"})"), std::nullopt, target, "4.1.1");
  ASSERT_FALSE(manifest);
  // A row without its file is an I/O error that stops the export, unlike a reference without a
  // row, which is passed over.
  EXPECT_TRUE(to_text(manifest.error()).starts_with("file error: ")) << to_text(manifest.error());
  EXPECT_EQ(testing::read_file_bytes(target), "old");
}

TEST(DesignExportNames, MediaExtensions) {
  struct Case {
    std::string_view mime, ext;
  };
  // The last two types have no branch of their own and both reach the mp4 fallback.
  constexpr Case kCases[] = {{"image/png", "png"},  {"image/jpeg", "jpg"}, {"image/gif", "gif"},
                             {"image/webp", "webp"}, {"audio/wav", "wav"}, {"audio/ogg", "ogg"},
                             {"audio/mpeg", "mp3"}, {"video/webm", "webm"}, {"video/mp4", "mp4"},
                             {"x/other", "mp4"}};
  for (const auto& c : kCases) EXPECT_EQ(design_media_extension(c.mime), c.ext) << c.mime;
}

}  // namespace
}  // namespace corvalith::store
