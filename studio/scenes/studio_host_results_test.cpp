/*
 * Compares the host answers with their exact JSON texts, so a renamed key, a dropped empty list or
 * a rounded number fails a test. Records are filled by hand and go through the same writers that
 * the host uses; no audio, import or plug-in scan is involved.
 */
#include "studio/scenes/studio_host_results.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {
namespace {

std::string text_of(const json::Value& v) { return json::value_to_text(v); }

TEST(StudioHostResults, LevelsAndStatsAreKeyedBySourceInByteOrder) {
  constexpr float kSilence = -std::numeric_limits<float>::infinity();
  std::map<std::string, MeterLevels> levels;
  // Minus infinity and NaN both have no JSON number, so each becomes null in its own slot and the
  // arrays keep two elements.
  levels["mic"] = MeterLevels{{-6.5F, kSilence}, {-20.0F, -21.0F}, {0.0F, std::nanf("")}, true, false};
  // "Mic" and "mic" are separate sources, and the capital comes first because its byte is smaller.
  levels["Mic"] = MeterLevels{};
  EXPECT_EQ(text_of(meter_levels_to_json(levels)),
            R"({"Mic":{"gated":false,"input_peak":[0.0,0.0],"magnitude":[0.0,0.0],"peak":[0.0,0.0],"speech":false},)"
            R"("mic":{"gated":true,"input_peak":[0.0,null],"magnitude":[-20.0,-21.0],"peak":[-6.5,null],"speech":false}})");
  // The largest 64-bit value shows that sig isn't passed through a double, which would round it up
  // by one.
  EXPECT_EQ(text_of(picture_stats_to_json({{"Cam", PictureStats{16, 200, 18446744073709551615ULL}}})),
            R"({"Cam":{"luma":16,"sig":18446744073709551615,"spread":200}})");
  EXPECT_EQ(text_of(meter_levels_to_json({})), "{}");
}

TEST(StudioHostResults, ImportAndSetUpForms) {
  EXPECT_EQ(text_of(collection_summaries_to_json({{"obs:1", "Main", 3, 9}})),
            R"([{"id":"obs:1","name":"Main","scenes":3,"sources":9}])");
  // Members not named here keep their defaults, and the expected text shows that zeros and empty
  // lists are written all the same.
  CollectionImportPreview p{.source = "streamlabs", .id = "s", .name = "N", .scenes = 1};
  p.device_resets.push_back({"camera", "Cam", "dshow_input", "pick the device again"});
  p.device_resets_total = 1;
  EXPECT_EQ(text_of(import_preview_to_json(p)),
            R"({"blocked_pages":[],"device_resets":[{"category":"camera","kind":"dshow_input","name":"Cam",)"
            R"("reason":"pick the device again"}],"device_resets_total":1,"id":"s","missing":[],"name":"N",)"
            R"("scene_names":[],"scenes":1,"skipped":[],"skipped_total":0,"source":"streamlabs","sources":0,)"
            R"("truncated_scenes":0,"web_pages":0})");
  EXPECT_EQ(text_of(virtual_camera_setup_to_json({false, false, true})),
            R"({"every_app_on":false,"every_app_possible":false,"store":true})");
  EXPECT_EQ(text_of(vst_plugins_to_json({{"/v/a.vst3", "c1", "A", "V", "Fx|EQ"}})),
            R"([{"cid":"c1","kinds":"Fx|EQ","name":"A","path":"/v/a.vst3","vendor":"V"}])");
  EXPECT_EQ(text_of(library_listing_to_json(store::Shelf{"a", {}})), R"({"current":"a","list":[]})");
  EXPECT_EQ(text_of(library_listing_to_json(store::Shelf{"a", {{"a", "A"}}})),
            R"({"current":"a","list":[{"id":"a","name":"A"}]})");
}

}  // namespace
}  // namespace corvalith::studio
