/*
 * Checks the preview against small documents written in place: the exact notes and their order,
 * the caps on the lists, and the shapes that are refused. The kinds on offer are fixed here, so
 * the expected texts don't move when the Studio's own offer grows.
 */
#include "studio/importers/collection_preview.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.hpp"

namespace corvalith::studio {
namespace {

json::Value parse(std::string_view text) { return *json::parse_value(text); }

ImportableKinds offered() {
  ImportableKinds k;
  k.sources = {"image_source", "color_source_v3", "dshow_input"};
  k.filters = {"color_filter", "crop_filter"};
  return k;
}

// Builds an array of n scenes named S0 up to S(n-1); the comma goes before every element but the
// first, so the text stays valid JSON.
std::string scenes_json(int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::string(R"j({"id":"scene","name":"S)j") + std::to_string(i) + "\"}";
  return s + "]";
}

// One document holds a case for nearly every reason text, along with the odd shapes: a bare number
// in "sources", a filter without an id, a scene without a name and a device slot that holds text.
TEST(CollectionImportPreview, NamesCountsAndNotes) {
  const auto doc = parse(R"j({"name": "  Live  ", "sources": [
      {"id": "scene", "filters": [{"id": "vst_eq", "name": "EQ"}]},
      {"id": "image_source", "name": "Cam", "filters": [{"settings": {}}, {"id": "VST_eq", "name": "Loud"},
                                                       {"id": "crop_filter"}]},
      {"id": "game_capture", "name": "Game"},
      {"id": "group", "name": "G"},
      7,
      {"id": "streamlabs_", "name": "A"}, {"id": "streamlabs", "name": "B"},
      {"id": "obs_ndi_source", "name": "N"}, {"id": "xshm_input", "name": "X"}],
    "DesktopAudioDevice1": {"id": "wasapi_output_capture", "name": "Desk", "filters": [{"id": "gain_filter"}]},
    "DesktopAudioDevice2": "ignored"})j");
  const auto p = analyze_collection("id1", doc, offered());
  ASSERT_TRUE(p.has_value()) << p.error();
  EXPECT_EQ(p->name, "Live");
  EXPECT_EQ(p->scenes, 1U);
  // Eight entries of "sources" aren't scenes, the group and the number 7 among them, and
  // DesktopAudioDevice1 makes nine. The text in DesktopAudioDevice2 isn't counted.
  EXPECT_EQ(p->sources, 9U);
  EXPECT_EQ(p->scene_names, std::vector<std::string>{"Source"});
  // Notes follow the walk: the scene's filter comes first, the device's own note and then its
  // filter come last. The group, "image_source" and "crop_filter" leave none.
  const std::vector<ImportNote> want = {
      {"filter", "Source / EQ", "vst_eq",
       "VST plugin filter \"vst_eq\" isn't migrated automatically; re-add it in Studio if installed."},
      {"filter", "Cam / Filter", "", "This filter is missing its filter type in the file."},
      {"filter", "Cam / Loud", "VST_eq", "Uses plugin filter \"VST_eq\", which isn't available in Corvalith."},
      {"source", "Game", "game_capture", "Uses Windows source \"game_capture\", which isn't available on this computer."},
      {"source", "Source", "", "This source is missing its source type in the file."},
      {"source", "A", "streamlabs_", "Streamlabs native feature \"streamlabs_\" doesn't have a built-in Corvalith source."},
      {"source", "B", "streamlabs", "Uses plugin source \"streamlabs\", which isn't installed in Corvalith."},
      {"source", "N", "obs_ndi_source", "Uses NDI. Install or enable NDI on this computer before using this source."},
      {"source", "X", "xshm_input", "Uses Linux source \"xshm_input\", which isn't available on this computer."},
      {"source", "Desk", "wasapi_output_capture",
       "Uses Windows source \"wasapi_output_capture\", which isn't available on this computer."},
      {"filter", "Desk / Filter", "gain_filter", "Uses plugin filter \"gain_filter\", which isn't available in Corvalith."},
  };
  EXPECT_EQ(p->skipped, want);
  EXPECT_EQ(p->skipped_total, want.size());
  // The empty entry comes from the number 7. No filter kind shows up, and "streamlabs" sorts
  // before "streamlabs_" because it is the shorter prefix.
  EXPECT_EQ(p->missing, (std::vector<std::string>{"", "game_capture", "obs_ndi_source", "streamlabs", "streamlabs_",
                                                  "wasapi_output_capture", "xshm_input"}));
  // The preview never sets any device resets, yet the JSON form still has to carry their total as
  // 0.
  const auto form = import_preview_to_json(*p);
  EXPECT_EQ(form["source"], "obs");
  EXPECT_EQ(form["device_resets_total"], 0);
}

TEST(CollectionImportPreview, ListsStayShortWhileTheTotalsCount) {
  std::string many = "[";
  // 60 sources share three kinds by i % 3, so one document shows three different results: 60 notes
  // counted, 50 kept and 3 missing kinds.
  for (int i = 0; i < 60; ++i) many += (i ? "," : "") + std::string(R"j({"id":"plug_)j") + std::to_string(i % 3) + "\"}";
  const auto p = analyze_collection("x", parse(R"j({"sources": )j" + many + "]}"), offered());
  EXPECT_EQ(p->skipped.size(), kKeptNotes);
  EXPECT_EQ(p->skipped_total, 60U);
  EXPECT_EQ(p->missing, (std::vector<std::string>{"plug_0", "plug_1", "plug_2"}));

  // 13 scenes are one more than the list keeps and 12 just fill it, which pins both sides of the
  // limit.
  EXPECT_EQ(analyze_collection("x", parse(R"j({"sources": )j" + scenes_json(13) + "}"), offered())->truncated_scenes, 1U);
  const auto twelve = analyze_collection("x", parse(R"j({"sources": )j" + scenes_json(12) + "}"), offered());
  EXPECT_EQ(twelve->truncated_scenes, 0U);
  EXPECT_EQ(twelve->scene_names.size(), 12U);
}

TEST(CollectionImportPreview, ShapesThatAreNoCollection) {
  // No "sources" at all is still a collection, and a name of blanks gives way to the id.
  const auto none = analyze_collection("Mine", parse(R"j({"name": "   "})j"), offered());
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->name, "Mine");
  // Both counts are unsigned, so a sum of 0 means that each is 0.
  EXPECT_EQ(none->scenes + none->sources, 0U);
  for (const char* text : {R"j({"sources": {}})j", "[]", "3"})
    EXPECT_EQ(analyze_collection("Mine", parse(text), offered()).error(), "\"Mine\" isn't an OBS scene collection.")
        << text;
}

}  // namespace
}  // namespace corvalith::studio
