/*
 * Exercises listing, previewing and loading Streamlabs collections from files written into a
 * scratch folder. Several tests store the same shared collection under different file names, so
 * the outcome turns on the name, the manifest or the function called. That collection mixes a
 * foreign microphone, a Windows camera, a reference to a missing source and a scene nested in
 * another. Listing, preview and load resolve names and report failures differently, and the tests
 * pin those differences down to the exact message text.
 */
#include "studio/importers/streamlabs_import.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "studio/testing/scratch_folder.hpp"

namespace corvalith::studio {
namespace {

using testing::ScratchFolder;

// Written by hand from what the importer reads: no file Streamlabs wrote is at hand.
constexpr std::string_view kCollection = R"j({"nodeType": "RootNode",
  "sources": {"items": [
    {"id": "mic", "type": "pulse_input_capture", "name": "Mic", "settings": {"device_id": "alsa"}},
    {"id": "cam", "type": "dshow_input", "name": "Cam"},
    {"id": "img", "type": "image_source", "name": "Logo", "settings": {"file": "/dev/zero"}},
    {"id": "scr", "type": "screen_capture", "name": "Screen", "settings": {"capture_source_list": "game:1"}}]},
  "scenes": {"items": [
    {"id": "s1", "name": "Main", "sceneItems": {"items": [{"sourceId": "cam"}, {"sourceId": "gone"}, {"sourceId": "s2"}]}},
    {"id": "s2", "name": "Break"}]}})j";

// Flattens ids, names and their order into one string, so a single comparison checks all three.
// Spaces in a name stay visible, as in "b= Live ;".
std::string names_of(const std::vector<CollectionSummary>& list) {
  std::string out;
  for (const auto& e : list) out += e.id + "=" + e.name + ";";
  return out;
}

// Covers a blank name, a padded name, an id given twice, a name that is not text and, with "e", a
// file the manifest does not mention.
TEST(StreamlabsImport, ListTakesNamesFromTheManifest) {
  ScratchFolder dir;
  dir.write("manifest.json", R"j({"collections": [{"id": "a", "name": "  "}, {"id": "b", "name": " Live "},
      {"id": "c", "name": "first"}, {"id": "c", "name": "Zed"}, {"id": "d", "name": 5}]})j");
  // F.JSON holds the same valid collection as the others, so its absence from the list comes from
  // the upper-case extension.
  for (const char* name : {"a.json", "b.json", "c.json", "d.json", "e.json", "F.JSON"}) dir.write(name, kCollection);
  // These two have acceptable names and fail by content: one is an array, the other an object
  // without "nodeType" or "scenes".
  dir.write("array.json", "[]");
  dir.write("obs.json", R"j({"sources": []})j");
  const auto list = list_streamlabs_collections(dir.path());
  // The order follows the name, not the id: "c" comes last because "Zed" sorts after "Streamlabs
  // scenes". The equal names of "d" and "e" leave those two in id order.
  EXPECT_EQ(names_of(list), "a=  ;b= Live ;d=Streamlabs scenes;e=Streamlabs scenes;c=Zed;");
  // Both counts come from the shared collection: scenes s1 and s2, and sources mic, cam, img and
  // scr.
  EXPECT_EQ(list[0].scenes, 2U);
  EXPECT_EQ(list[0].sources, 4U);

  // The import hands on the manifest's name as stored, the later element winning.
  EXPECT_EQ((*load_streamlabs_collection(dir.path(), "b"))["name"], " Live ");
  EXPECT_EQ((*load_streamlabs_collection(dir.path(), "a"))["name"], "  ");
  EXPECT_EQ((*load_streamlabs_collection(dir.path(), "c"))["name"], "Zed");
  EXPECT_EQ((*load_streamlabs_collection(dir.path(), "e"))["name"], "Streamlabs scenes");
  // The preview trims, falls back on a blank name and takes the first element.
  const auto kinds = importable_kinds();
  // "a" and "c" get other names here than in the list above, so the preview's name cannot stand in
  // for the listed one.
  EXPECT_EQ(preview_streamlabs_collection_file(dir.path(), "a", kinds)->name, "Streamlabs scenes");
  EXPECT_EQ(preview_streamlabs_collection_file(dir.path(), "b", kinds)->name, "Live");
  EXPECT_EQ(preview_streamlabs_collection_file(dir.path(), "c", kinds)->name, "first");
}

// Every file below holds a collection; only the name rules leave them out.
TEST(StreamlabsImport, ListLeavesOutFilesByTheirNames) {
  ScratchFolder dir;
  // The two long names sit on either side of the length limit: an id of 128 characters is accepted
  // and one of 129 is not. The ".json" file would have an empty id, and "a#b" fails on its
  // character, not its length.
  for (const std::string& name :
       std::vector<std::string>{"manifest.json", ".json", "notes.txt", "x.json.bak", "a.JSON", "a#b.json",
                                std::string(129, 'n') + ".json", std::string(128, 'k') + ".json", "ok.json"})
    dir.write(name, kCollection);
  const auto list = list_streamlabs_collections(dir.path());
  // A set makes the check independent of the order in which the list returns its entries.
  std::set<std::string> ids;
  for (const auto& e : list) {
    ids.insert(e.id);
    EXPECT_EQ(e.name, "Streamlabs scenes");  // no manifest entry
  }
  EXPECT_EQ(ids, (std::set<std::string>{std::string(128, 'k'), "ok"}));
}

// Of the four sources only the microphone gets a reset note: "dshow_input" is already a Windows
// kind, and the image and screen sources belong to no other system.
TEST(StreamlabsImport, PreviewNotesForeignSourcesAndMissingReferences) {
  ScratchFolder dir;
  dir.write("one.json", kCollection);
  const auto p = preview_streamlabs_collection_file(dir.path(), "one", importable_kinds());
  ASSERT_TRUE(p.has_value()) << p.error();
  EXPECT_EQ(p->source, "streamlabs");
  // The whole vector is compared, so an extra note for any other source would fail here.
  EXPECT_EQ(
      p->device_resets,
      (std::vector<ImportNote>{{"source", "Mic", "pulse_input_capture",
                                "Comes from another system and arrives empty so you can pick your microphone here."}}));
  EXPECT_EQ(p->device_resets_total, 1U);
  ASSERT_FALSE(p->skipped.empty());
  // The "Main" scene also refers to "s2", after "gone". With "gone" as the last note, that later
  // reference to a scene was accepted and not reported as missing.
  EXPECT_EQ(p->skipped.back(), (ImportNote{"scene_item", "Main", "gone",
                                           "Scene item points to a missing source reference in the Streamlabs file."}));
  EXPECT_EQ(p->scenes, 2U);
  EXPECT_EQ(p->sources, 4U);
}

// Checks that the kept notes stop at the cap while the totals go on counting, and that notes on
// sources come before notes on scene items.
TEST(StreamlabsImport, NotesStayWithinTheirCaps) {
  std::string sources, items;
  for (int i = 0; i < 60; ++i) sources += (i ? "," : "") + std::string(R"j({"type": "v4l2_input"})j");
  // The raw text ends inside an open string, so the number and the closing quote complete it: i =
  // 0 gives {"sourceId": "x0"}. None of these ids belongs to a source, so each of the five items
  // is a missing reference.
  for (int i = 0; i < 5; ++i) items += (i ? "," : "") + std::string(R"j({"sourceId": "x)j") + std::to_string(i) + "\"}";
  std::string plugins;
  // Each object starts with a comma because this text is appended to the 60 camera sources, which
  // are never an empty list.
  for (int i = 0; i < 48; ++i) plugins += R"j(,{"type": "plug_in"})j";
  ScratchFolder dir;
  dir.write("many.json", R"j({"nodeType": "RootNode", "sources": {"items": [)j" + sources + plugins +
                             R"j(]}, "scenes": {"items": [{"name": "S", "sceneItems": {"items": [)j" + items +
                             "]}}]}}");
  const auto p = preview_streamlabs_collection_file(dir.path(), "many", importable_kinds());
  ASSERT_TRUE(p.has_value()) << p.error();
  EXPECT_EQ(p->device_resets.size(), kKeptNotes);
  EXPECT_EQ(p->device_resets_total, 60U);
  EXPECT_EQ(p->skipped.size(), kKeptNotes);
  // 48 unknown plug-ins plus 5 missing references make 53, more than are kept.
  EXPECT_EQ(p->skipped_total, 53U);
  // The plug-ins fill positions 0 to 47, so the first two missing references land at 48 and 49.
  // Both would move if the order of notes or the number of plug-ins changed.
  EXPECT_EQ(p->skipped[48].kind, "x0");
  EXPECT_EQ(p->skipped[49].kind, "x1");
}

// Runs each id through preview and load side by side, since the two may word the same failure
// differently or disagree on whether it is one.
TEST(StreamlabsImport, Refusals) {
  ScratchFolder dir;
  // The manifest exists on disk, so refusing the id "manifest" below cannot be explained by a
  // missing file.
  dir.write("manifest.json", R"j({"collections": []})j");
  dir.write("array.json", "[]");
  dir.write("noscenes.json", R"j({"nodeType": "RootNode", "sources": {"items": []}})j");
  // A file of zero bytes counts as damaged JSON, not as a missing or foreign collection.
  dir.write("empty.json", "");
  const auto kinds = importable_kinds();
  const std::string refused = "That isn't one of Streamlabs' scene collections.";
  const std::string not_ours = "That file isn't a Streamlabs scene collection.";
  struct Case {
    const char* id;
    std::string preview;
    std::string load;  // "" when the load succeeds
  };
  // "noscenes" is where the two part: the preview rejects a collection without scenes, while the
  // load accepts it.
  const Case cases[] = {
      {"manifest", refused, refused},
      {"../x", refused, refused},
      {"gone", "That Streamlabs scene collection isn't there any more.",
       "That Streamlabs scene collection isn't there any more."},
      {"empty", "Streamlabs' scene collection couldn't be read because the JSON is damaged.",
       "That Streamlabs scene collection is damaged and can't be read. Open it in Streamlabs to check it, or start "
       "fresh."},
      {"array", not_ours, not_ours},
      {"noscenes", not_ours, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preview_streamlabs_collection_file(dir.path(), c.id, kinds).error(), c.preview) << c.id;
    const auto loaded = load_streamlabs_collection(dir.path(), c.id);
    // For a load that succeeds, the scene order must be an empty array and not absent or null.
    if (c.load.empty())
      EXPECT_EQ((*loaded)["scene_order"], json::Value::array()) << c.id;
    else
      EXPECT_EQ(loaded.error(), c.load) << c.id;
  }
}

}  // namespace
}  // namespace corvalith::studio
