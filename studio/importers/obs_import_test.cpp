/*
 * Runs the import against real files in scratch folders: which files get listed and in what order,
 * which text each failure gives, and what the install report says. The last test takes a fixture
 * in OBS's format from the chosen folder through listing and preview, and expects nothing to be
 * left behind.
 */
#include "studio/importers/obs_import.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/json/json.hpp"
#include "studio/testing/scratch_folder.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::ScratchFolder;

// Several files share this content, so they tie on the name "N" and can be told apart only by id.
constexpr std::string_view kCollection = R"j({"name": "N", "sources": [{"id": "scene", "name": "S"}]})j";

std::vector<std::string> ids_of(const std::vector<CollectionSummary>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.id);
  return out;
}

TEST(ObsImport, ListsTheCollectionsItCanRead) {
  ScratchFolder dir;
  // The first three are turned away for their file names: an upper-case ending, a leading dot and
  // a colon. The other three are listed, spaces and accents included.
  for (const char* name : {"Scenes.JSON", ".hidden.json", "a:b.json", "My Scenes.json", "Szene 2.json", "ÉTÉ.json"})
    dir.write(name, kCollection);
  // Has no "sources" and is still listed. The files after it try a mixed list, a missing name, an
  // empty name and then contents that can't be listed.
  dir.write("beta.json", R"j({"name": "beta"})j");
  dir.write("alpha.json", R"j({"name": "Alpha", "sources": [{"id": "scene"}, {"id": "scene"}, {"id": "group"}, 4]})j");
  dir.write("unnamed.json", R"j({"sources": []})j");
  // An empty name is still text, so it is kept, not replaced by the id, and sorts to the front.
  dir.write("blank.json", R"j({"name": "", "sources": []})j");
  dir.write("array.json", "[]");
  dir.write("bad sources.json", R"j({"sources": {}})j");
  dir.write("broken.json", "{");
  // A directory whose name looks like a collection must be skipped, not end the listing.
  std::filesystem::create_directory(dir.path() / "folder.json");

  const auto list = list_obs_collections(dir.path());
  // Sorted by lower-cased name: "" < alpha < beta < n < n < n < unnamed.
  EXPECT_EQ(ids_of(list), (std::vector<std::string>{"blank", "alpha", "beta", "My Scenes", "Szene 2", "ÉTÉ",
                                                    "unnamed"}));
  // Two scenes on one side; the group and the number 4 make up the two sources.
  EXPECT_EQ(list[1], (CollectionSummary{"alpha", "Alpha", 2, 2}));
  // Without a "name" the id takes its place.
  EXPECT_EQ(list.back().name, "unnamed");
  EXPECT_EQ(json::value_to_text(collection_summaries_to_json({list[1]})),
            R"j([{"id":"alpha","name":"Alpha","scenes":2,"sources":2}])j");
  EXPECT_TRUE(list_obs_collections(dir.path() / "absent").empty());
}

TEST(ObsImport, PreviewAndLoadFailures) {
  ScratchFolder dir;
  dir.write("empty.json", "");
  dir.write("array.json", "[]");
  dir.write("big.json", "");
  // Stretches the empty file to one byte past the limit without having to write that much content.
  std::filesystem::resize_file(dir.path() / "big.json", kCollectionFileLimit + 1);
  const ImportableKinds kinds = importable_kinds();
  // Each case gives the texts for preview and load side by side, since the two word the same
  // failure differently. A preview text is always expected, because no case here previews well.
  struct Case {
    std::string id;
    std::string preview;
    std::string load;  // "" when the load succeeds
  };
  const std::string refused = "That isn't one of OBS's scene collections.";
  const Case cases[] = {
      {"", refused, refused},
      {"..", refused, refused},
      {"a/b", refused, refused},
      {std::string(129, 'a'), refused, refused},
      {"gone", "OBS's scene collection \"gone\" isn't there any more.",
       "OBS's scene collection \"gone\" isn't there any more."},
      {"empty", "OBS's scene collection \"empty\" couldn't be read because the JSON is damaged.",
       "OBS's scene collection \"empty\" is damaged and can't be read. Open it in OBS to check it, or start fresh."},
      {"big", "The collection file is too large to preview.", "OBS's scene collection \"big\" is too large to import."},
      {"array", "\"array\" isn't an OBS scene collection.", ""},
  };
  for (const auto& c : cases) {
    // Calling error() without a check first is right only because every case must fail to preview;
    // a new case that succeeds would need its own branch.
    EXPECT_EQ(preview_obs_collection_file(dir.path(), c.id, kinds).error(), c.preview) << c.id;
    const auto loaded = load_obs_collection(dir.path(), c.id);
    if (c.load.empty())
      EXPECT_TRUE(loaded.has_value()) << c.id;
    else
      EXPECT_EQ(loaded.error(), c.load) << c.id;
  }
  // The array loads; its report names it OBS with nothing in it (the install refuses it).
  EXPECT_EQ(obs_install_report(*load_obs_collection(dir.path(), "array"), kinds),
            (ObsInstallReport{"OBS", {}, {}, 0, 0, 0}));
}

// The repeated "game_capture" must show up once, and the entry with an empty id must not show up
// at all.
TEST(ObsImport, InstallReportNamesEachMissingKindOnce) {
  const auto doc = *json::parse_value(
      R"j({"sources": [{"id": "game_capture"}, {"id": "game_capture"}, {"id": ""}, {"id": "scene"}, {"id": "group"},
                      {"id": "image_source"}]})j");
  const auto report = obs_install_report(doc, importable_kinds());
  EXPECT_EQ(report.missing, std::vector<std::string>{"game_capture"});
  EXPECT_EQ(report.scenes, 1U);
  // Six entries less one scene: duplicates, the empty id and the group all count, although they
  // add nothing to the missing kinds.
  EXPECT_EQ(report.sources, 5U);
}

TEST(ObsImport, ACollectionObsWroteComesAcrossWhole) {
  ScratchFolder dir;
  // The file name becomes the id, while the shown name comes from inside the document, so the two
  // differ in the summary below.
  dir.write("From OBS.json", testing::obs_fixture_text());
  ::setenv(kObsScenesVariable, dir.path().c_str(), 1);
  // The folder is asked for while the variable is set, and the variable is cleared before the
  // first assertion, so a failure can't leak it into other tests.
  const auto folder = chosen_obs_folder();
  ::unsetenv(kObsScenesVariable);
  ASSERT_EQ(folder, dir.path());

  const auto list = list_obs_collections(*folder);
  ASSERT_EQ(list.size(), 1U);
  EXPECT_EQ(list[0], (CollectionSummary{"From OBS", "corvalith_peer", 2, 4}));
  const auto preview = preview_obs_collection_file(*folder, "From OBS", importable_kinds());
  ASSERT_TRUE(preview.has_value()) << preview.error();
  // Every kind and filter OBS used here is one the Studio offers.
  EXPECT_TRUE(preview->skipped.empty()) << json::value_to_text(import_preview_to_json(*preview));
  // Both scenes fit under the limit on names and come in the order of the document.
  EXPECT_EQ(preview->scene_names, (std::vector<std::string>{"Main", "Second"}));
}

}  // namespace
}  // namespace corvalith::studio
