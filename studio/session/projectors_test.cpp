/*
 * Covers the entry rules with their texts, the exact JSON written, and the reading of documents
 * from disk. Entries are built by position, in the order what, name, screen, on_top.
 */
#include "studio/session/projectors.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::studio {
namespace {

TEST(Projectors, CheckTexts) {
  std::string hundred_accents;
  // Each é is two bytes, so this name has 100 characters in 200 bytes.
  for (int i = 0; i < 100; ++i) hundred_accents += "\xC3\xA9";
  struct Case {
    ProjectorReq entry;
    std::string_view error;  // empty: passes
  };
  // The cases sit on both sides of the limits, such as screens 32 and 33. "Program" fails because
  // the comparison heeds case; a leading space, an empty name and a tab each break the name rule.
  const Case cases[] = {
      {{"multiview"}, ""},
      {{"program", std::nullopt, 32, true}, ""},
      {{"source", "Main"}, ""},
      {{"program", "Main"}, "name: only for what = source."},
      {{"Program"}, "what: program, source or multiview."},
      {{"window", "Main"}, "what: program, source or multiview."},
      {{"source"}, "name: the scene or source to show."},
      {{"source", " Main"}, "name: 1 to 100 letters on one line."},
      {{"source", ""}, "name: 1 to 100 letters on one line."},
      {{"source", "a\tb"}, "name: 1 to 100 letters on one line."},
      {{"source", std::string(101, 'a')}, "name: 1 to 100 letters on one line."},
      {{"source", hundred_accents}, ""},  // counted in characters, not bytes
      {{"program", std::nullopt, 33}, "screen: one from the list of displays."},
      {{"source", "Main", 33}, "screen: one from the list of displays."},
  };
  for (const auto& c : cases) {
    auto got = check_projector_req(c.entry);
    if (c.error.empty()) {
      // GoogleTest builds this message only when the expectation fails, so error() is read only
      // when there is an error.
      EXPECT_TRUE(got) << c.entry.what << " " << c.entry.name.value_or("-") << ": " << to_text(got.error());
    } else {
      // Has to stop the test here, as the next line reads an error that a passing entry doesn't
      // have.
      ASSERT_FALSE(got) << c.entry.what;
      EXPECT_EQ(to_text(got.error()), c.error) << c.entry.what << " " << c.entry.name.value_or("-");
    }
  }
  EXPECT_TRUE(projectors_document_valid(std::vector<ProjectorReq>(16, ProjectorReq{"program"})));
  EXPECT_FALSE(projectors_document_valid(std::vector<ProjectorReq>(17, ProjectorReq{"program"})));
}

TEST(Projectors, WrittenWithoutSourceProjectors) {
  // The "Cam" entry is gone, and the unset name is written as null instead of being left out.
  EXPECT_EQ(projectors_text({{"program", std::nullopt, 1, true}, {"source", "Cam"}}), R"([
  {
    "what": "program",
    "name": null,
    "screen": 1,
    "on_top": true
  }
])");
  EXPECT_EQ(projectors_text({}), "[]");
}

TEST(Projectors, ReadingTheDocument) {
  struct Case {
    std::string_view text;
    std::optional<std::vector<ProjectorReq>> want;
  };
  // An entry may also be an array of members in order, with the rest left at their defaults. null
  // is accepted for a name but not for on_top, and a lone object isn't a list.
  const Case cases[] = {
      {"[]", std::vector<ProjectorReq>{}},
      {R"([{"what":"multiview"},{"what":"source","name":"Cam"},["program",null,2]])",
       std::vector<ProjectorReq>{{"multiview"}, {"program", std::nullopt, 2}}},
      {R"([{"what":"program","screen":-1}])", std::nullopt},
      {R"([{"what":"program","screen":1.5}])", std::nullopt},
      {R"([{"what":"program","on_top":null}])", std::nullopt},
      {R"([{"what":"program","name":"x"}])", std::nullopt},
      {R"([{"name":"x"}])", std::nullopt},
      {R"({"what":"program"})", std::nullopt},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps earlier files out. No ".bak" copy is written, so an invalid
    // text has nothing to fall back on.
    store::testing::TempFolder dir;
    std::filesystem::create_directories(dir.path() / "studio");
    store::testing::write_plain(projectors_path(dir.path()), c.text);
    EXPECT_EQ(read_saved_projectors(dir.path()), c.want) << c.text;
  }
}

}  // namespace
}  // namespace corvalith::studio
