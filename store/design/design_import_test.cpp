/*
 * Runs whole imports against a test database and checks the stored rows, the rewritten ids, the
 * notes and the exact refusal texts. Files come from two sources: exported() goes through the real
 * export, while file_of() zips hand-written entries, which allows contents an export wouldn't
 * give, such as repeated ids or a newer schema. theme_text() supplies the design JSON for both,
 * and digest_of() names media entries so that they pass the reader's checksum. The cases cover a
 * repeated import, matching by name, refusals and the reuse of media.
 */
#include "store/design/design_import.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/json/json.hpp"
#include "store/design/design_export.hpp"
#include "store/tables/design/designs.hpp"
#include "store/tables/design/media.hpp"
#include "store/testing/test_db.hpp"
#include "store/testing/zip_builder.hpp"

namespace corvalith::store {
namespace {

// The eight bytes of the PNG signature and some filler: enough to be recognised as a picture
// without being one that decodes. The explicit length 8 states how many bytes of the literal are
// taken.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');

// The digest the reader computes itself, so an entry named with it passes the checksum whatever
// the bytes are.
std::string digest_of(std::string_view bytes) {
  return sha256_hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// `members`: the settings of an image layer; without any, a text layer.
std::string theme_text(std::string_view id, std::string_view members, std::string_view alert) {
  // The layer's config is the part that varies: `members` is pasted into the image layer's object,
  // so it must be valid JSON members such as "media":"M1". `alert` is pasted as raw JSON too,
  // which is why callers pass null or a name with its quotes.
  const std::string config =
      members.empty() ? std::string(R"({"type":"text","text":"hi"})") : fmt::format(R"({{"type":"image",{}}})", members);
  return fmt::format(
      R"({{"schema":1,"id":"{}","name":"Neon","tags":{{"style":"bold","motion":"smooth"}},"built_in":true,)"
      R"("branded":true,"origin":{{"type":"scratch"}},"kind":"theme","content":{{"scenes":[{{"key":"brb","name":"S",)"
      R"("width":1920,"height":1080,"background":null,"layers":[{{"id":"w1","kind":"layer","x":0,"y":0,"w":10,)"
      R"("h":10,"config":{}}}]}}],"alert_design":{}}}}})",
      id, config, alert);
}

// value() throws on text that doesn't parse, so a mistake in a test's JSON ends that test at once.
core::Design design_of(std::string_view text) { return json::from_text<core::Design>(text).value(); }

// An alert design with one look for follows, which the design check takes.
core::Design alert_design(std::string_view id = "alert1") {
  core::Design d = design_of(fmt::format(
      R"({{"schema":1,"id":"{}","name":"Neon alerts","tags":{{"style":"bold","motion":"smooth"}},)"
      R"("origin":{{"type":"scratch"}},"kind":"alert","content":{{"events":{{}},"platform_events":{{}}}}}})",
      id));
  core::AlertLook l;
  l.media = core::MediaSlot{core::MediaKind::Emblem, std::nullopt, std::nullopt};
  l.media_size = 120;
  l.title = "{name} followed!";
  l.font = core::Font{"Inter", core::FontSource::Bundled, 48, 700, false, false, 0};
  l.colors = core::Colors{"#ffffff", "#ff5aa5", "#000000", "#00ffcc", "#111111"};
  l.anim = core::Anim{core::AnimIn::Fade, core::AnimOut::Fade, core::TextAnim::None, core::TextLoop::None, 400, 350, 150};
  l.sound = core::Sound{std::nullopt, core::BuiltinSound::Glint, 80};
  l.duration_ms = 6000;
  std::get<core::AlertContent>(d.content).events[core::EventKey::Follow].variations.push_back(
      core::DesignVariation{"a", "Look", std::nullopt, 0, l});
  return d;
}

// Gives "imported" for a success, so a comparison with an expected refusal also fails readably
// when the file is accepted by mistake.
std::string refusal(const DesignResult<DesignImport>& r) { return r ? "imported" : to_text(r.error()); }

class DesignImportTest : public testing::StoreTest {
 protected:
  // Writes the row by hand with 'x' as its digest, so a lookup by the real digest of `bytes`
  // doesn't find it. The file under "media" carries the row's id as its name, for the export to
  // pick up.
  void media(std::string_view id, const std::string& bytes) {
    run(fmt::format("INSERT INTO media(id, kind, name, mime, bytes, sha256, created_at) VALUES ('{}', 'image', 'n', "
                    "'image/png', 1, 'x', 1)",
                    id));
    std::filesystem::create_directories(dir_.path() / "media");
    testing::write_file_bytes(dir_.path() / "media" / std::string(id), bytes);
  }
  // The counter in the name keeps several files of one test apart. EXPECT doesn't stop the test,
  // so after a failed export the import of the returned path fails as well.
  std::filesystem::path exported(const core::Design& d, const std::optional<core::Design>& alert) {
    const auto target = dir_.path() / fmt::format("out{}.corvadesign", n_++);
    auto m = export_design(db(), d, alert, target, "4.1.1");
    EXPECT_TRUE(m) << (m ? "" : to_text(m.error()));
    return target;
  }
  // A file as our export writes it, with `designs` as its design entries.
  std::filesystem::path file_of(std::vector<std::string> designs, std::string files = "{}",
                                std::vector<std::pair<std::string, std::string>> media = {}) {
    testing::ZipBuilder b(dir_.path() / fmt::format("hand{}.corvadesign", n_++));
    b.add("manifest.json",
          fmt::format(R"({{"format":"corvadesign","version":1,"app_version":"4.1.1","created_at":1,"name":"Neon",)"
                      R"("kind":"theme","designs":{},"files":{}}})",
                      designs.size(), files));
    // Entries are numbered from 1, so the first design is "designs/1.json", the name the refusal
    // texts quote.
    for (std::size_t i = 0; i < designs.size(); ++i) b.add(fmt::format("designs/{}.json", i + 1), designs[i]);
    for (auto& [name, bytes] : media) b.add(name, bytes, false);
    return b.close();
  }
  int n_ = 0;
};

TEST_F(DesignImportTest, AThemeAndItsAlertDesignComeInAndAreWrittenOverTheSecondTime) {
  media("M1", kPng);
  // "M1" is in the library and travels with the file; "GONE" has no row, so it stands for media
  // the export couldn't include.
  const auto file = exported(design_of(theme_text("theme1", R"("media":"M1","poster":"GONE")", R"("alert1")")),
                             alert_design());
  auto first = import_design_file(db(), file, {});
  ASSERT_TRUE(first) << refusal(first);
  ASSERT_EQ(first->designs.size(), 2u);
  EXPECT_EQ(first->media_added, 1u);  // the library's row has another digest on record
  EXPECT_TRUE(first->replaced.empty());
  EXPECT_TRUE(first->notes.empty());
  const core::Design& theme = first->designs[0];
  const core::Design& alert = first->designs[1];
  // A ULID is written with 26 characters, so the size shows that "theme1" was replaced by a new
  // id.
  EXPECT_EQ(theme.id.size(), 26u);
  EXPECT_FALSE(theme.built_in);
  EXPECT_FALSE(theme.branded);
  EXPECT_EQ(theme.origin, (core::Origin{core::OriginType::Import, "Neon", "theme1"}));
  const auto& content = std::get<core::ThemeContent>(theme.content);
  EXPECT_EQ(content.alert_design, alert.id);
  const auto& config = content.scenes[0].layers[0].config;
  EXPECT_NE(config.at("media"), "M1");
  EXPECT_EQ(config.at("media").get<std::string>().size(), 26u);  // the new media row's id
  // A file the exporting computer no longer had still lets the design in.
  EXPECT_EQ(config.at("poster"), "GONE");

  // Passing the first import's results as the user's designs lets the match on origin.source find
  // both: the stored theme carries "theme1" and the alert "alert1".
  auto second = import_design_file(db(), file, first->designs);
  ASSERT_TRUE(second) << refusal(second);
  EXPECT_EQ(second->replaced, (std::vector<std::string>{theme.id, alert.id}));
  EXPECT_EQ(second->media_added, 0u);
  EXPECT_EQ(number("SELECT count(*) FROM designs"), 2);
  // One row is M1, added by hand, and the other came with the first import; the second import
  // found that one by its digest.
  EXPECT_EQ(number("SELECT count(*) FROM media"), 2);
  // Each import removes its own folder under "tmp" but leaves "tmp" itself.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "tmp"));
}

TEST_F(DesignImportTest, MatchingByKindAndNameAndTheNotes) {
  // The user's own theme of the same name, never imported: the first theme writes over it.
  auto mine = design_of(theme_text("mine", "", "null"));
  mine.built_in = mine.branded = false;
  ASSERT_TRUE(insert_design(db(), mine));
  // Both themes are called "Neon", like the user's own. "t1" comes first and takes it, so "t2" has
  // to become a new design.
  const auto file = file_of({theme_text("t1", "", R"("elsewhere")"), theme_text("t2", "", R"("builtin.neon")")});
  auto result = import_design_file(db(), file, std::span(&mine, 1));
  ASSERT_TRUE(result) << refusal(result);
  EXPECT_EQ(result->replaced, (std::vector<std::string>{"mine"}));
  EXPECT_EQ(result->designs[0].id, "mine");
  // Writing over the user's design keeps its Scratch origin and fills in only the source, so a
  // later import of "t1" would match by id.
  EXPECT_EQ(result->designs[0].origin, (core::Origin{core::OriginType::Scratch, std::nullopt, "t1"}));
  EXPECT_EQ(result->notes,
            (std::vector<std::string>{"Neon: its alert design wasn't in the file, so it uses your own.",
                                      "No pictures or sounds came with it: it uses the art built into Corvalith."}));
  EXPECT_EQ(std::get<core::ThemeContent>(result->designs[0].content).alert_design, std::nullopt);
  EXPECT_EQ(std::get<core::ThemeContent>(result->designs[1].content).alert_design, "builtin.neon");
  // One is "mine", written over by "t1", and the other is the new design made from "t2".
  EXPECT_EQ(number("SELECT count(*) FROM designs"), 2);
}

// The cases run in turn against one database, so the zero counts after each also show that none
// before it left a row.
TEST_F(DesignImportTest, RefusalsStoreNothing) {
  const std::string d = digest_of(kPng);
  const std::string png_entry = "media/" + d + ".png";
  struct Case {
    std::vector<std::string> designs;
    std::vector<std::pair<std::string, std::string>> media;
    std::string want;
  };
  // The schemas 5 and 3 stand on either side of the limit: 5 is reported as newer, while 3 is
  // still known, so its parse error is shown, at the closing brace in column 21. In the last case
  // the PNG is good and comes first, yet it isn't stored, because the text file after it is
  // refused during extraction.
  const Case cases[] = {
      {{theme_text("a", R"("media":")" + std::string(64, 'b') + R"(")", "null")},
       {},
       "designs/1.json, uses a file that isn't in the design file (bbbbbbbbbbbbbbbb\u2026). Export it again from "
       "Corvalith."},
      {{theme_text("a", "", "null"), theme_text("a", "", "null")},
       {},
       "designs/2.json: two designs in the file share the id \"a\". Export it again from Corvalith."},
      {{R"({"schema":5,"id":"x"})"},
       {},
       "This design file was made by a newer Corvalith (format 5). Update Corvalith, then import it."},
      {{R"({"schema":3,"id":"x"})"}, {}, "designs/1.json can't be read: missing field `name` at line 1 column 21."},
      {{theme_text("bad id!", "", "null")}, {}, "designs/1.json: id: use letters, digits, dots, dashes or underscores (up to 80)."},
      {{theme_text("a", R"("media":")" + d + R"(")", "null")},
       {{png_entry, kPng}, {"media/" + digest_of("text") + ".png", "text"}},
       "\"media/" + digest_of("text") +
           ".png\" isn't a picture, sound or video Corvalith can play (PNG, JPEG, GIF, WebP, MP3, OGG, WAV, WebM or "
           "MP4)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(import_design_file(db(), file_of(c.designs, "{}", c.media), {})), c.want);
    EXPECT_EQ(number("SELECT count(*) FROM designs"), 0);
    EXPECT_EQ(number("SELECT count(*) FROM media"), 0);
  }
}

TEST_F(DesignImportTest, UsedMediaAreStoredOnceAndUnusedOnesNever) {
  const std::string d = digest_of(kPng);
  const std::string gif = "GIF89a" + std::string(30, 'g');
  // Two references in one layer share a digest, and the GIF is named by no design. The manifest's
  // "files" is empty, so only the digests in the entry names are checked.
  auto result = import_design_file(
      db(),
      file_of({theme_text("a", R"("media":")" + d + R"(","poster":")" + d + R"(")", "null")}, "{}",
              {{"media/" + d + ".png", kPng}, {"media/" + digest_of(gif) + ".gif", gif}}),
      {});
  ASSERT_TRUE(result) << refusal(result);
  EXPECT_EQ(result->media_added, 1u);
  EXPECT_EQ(number("SELECT count(*) FROM media"), 1);
  const auto& config = std::get<core::ThemeContent>(result->designs[0].content).scenes[0].layers[0].config;
  EXPECT_EQ(config.at("media"), config.at("poster"));
}

}  // namespace
}  // namespace corvalith::store
