// A collection OBS Studio 29 wrote, edited by the Studio and saved, opened again by
// OBS itself: obs-websocket reports the scenes, items, transforms and filters the
// Studio's document holds. OBS runs once, as an installed program (obs_peer.py);
// where it can't start here the test says so and is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/json/json.hpp"
#include "studio/document/collection_check.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/filter_edits.hpp"
#include "studio/edits/item_transform_edit.hpp"
#include "studio/edits/scene_list_edits.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::file_text;
using testing::parse;
using testing::source_root;

// The peer's report, or none with the reason when OBS can't start here.
std::optional<json::Value> obs_report(const std::filesystem::path& collection, std::string& why) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("obs-round-trip-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto out = dir / "report.json";
  // The report goes to standard output and the peer's messages to standard error. They are kept in
  // separate files so that a message can't spoil the JSON.
  const std::string command = "/usr/bin/python3 " + source_root() + "/studio/testing/obs_peer.py load " + collection.string() +
                              " --canvas 640x360 --tmpdir " + dir.string() + " > " + out.string() + " 2> " +
                              (dir / "peer.txt").string();
  const int status = std::system(command.c_str());
  // Both files are read before the directory is removed, and removal comes before any return, so
  // each outcome cleans up.
  const auto text = file_text(out);
  const auto log = file_text(dir / "peer.txt");
  std::filesystem::remove_all(dir);
  // Exit status 3 is the peer's way of saying that OBS can't start. Only this case fills in why,
  // and the caller uses that to tell a skip from a failure.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
    why = "OBS Studio 29 can't start here: " + log;
    return std::nullopt;
  }
  if (status != 0) {
    // Records the failure here and leaves why empty, so the caller doesn't turn it into a skip.
    ADD_FAILURE() << "the OBS peer failed: " << log;
    return std::nullopt;
  }
  return parse(text);
}

// Indexed by an item's "bounds_type", so the order is part of the meaning: 0 is no bounds and 2 is
// scale to inner. The table covers 0 to 6.
const char* kBounds[] = {"OBS_BOUNDS_NONE",          "OBS_BOUNDS_STRETCH",        "OBS_BOUNDS_SCALE_INNER",
                         "OBS_BOUNDS_SCALE_OUTER",   "OBS_BOUNDS_SCALE_TO_WIDTH", "OBS_BOUNDS_SCALE_TO_HEIGHT",
                         "OBS_BOUNDS_MAX_ONLY"};

// One of the document's items against OBS's account of it.
void expect_same_item(const json::Value& item, const json::Value& obs) {
  SCOPED_TRACE(std::string(name_of(item)));
  EXPECT_EQ(obs["source"], name_of(item));
  EXPECT_EQ(obs["enabled"], item.value("visible", true));
  const auto& t = obs["transform"];
  EXPECT_FLOAT_EQ(t["positionX"].get<float>(), float_member(item, "pos", "x", 0));
  EXPECT_FLOAT_EQ(t["positionY"].get<float>(), float_member(item, "pos", "y", 0));
  EXPECT_FLOAT_EQ(t["rotation"].get<float>(), float_member(item, "rot", 0));
  EXPECT_FLOAT_EQ(t["scaleX"].get<float>(), float_member(item, "scale", "x", 1));
  EXPECT_FLOAT_EQ(t["scaleY"].get<float>(), float_member(item, "scale", "y", 1));
  EXPECT_EQ(t["alignment"], item.value("align", 5));
  EXPECT_EQ(t["boundsType"], kBounds[item.value("bounds_type", 0)]);
  EXPECT_FLOAT_EQ(t["boundsWidth"].get<float>(), float_member(item, "bounds", "x", 0));
  for (const auto& [ours, theirs] : {std::pair{"crop_left", "cropLeft"}, std::pair{"crop_top", "cropTop"},
                                     std::pair{"crop_right", "cropRight"}, std::pair{"crop_bottom", "cropBottom"}}) {
    EXPECT_EQ(t[theirs], item.value(ours, 0)) << ours;
  }
}

TEST(ObsRoundTrip, ACollectionTheStudioSavedOpensInObsAsItsDocumentSays) {
  auto read = read_collection(testing::obs_fixture_text());
  ASSERT_TRUE(read) << read.error().text;
  Stage stage(std::move(*read), Canvas{640, 360, 30});
  // Starts from the item's present box, so fields not set below, such as the scale, are written
  // back as they were.
  auto box = item_box(stage, "Main", 2);
  ASSERT_TRUE(box);
  // A quarter is exact in binary, so the fraction itself adds no rounding to the comparison.
  box->x = 300.25F;
  box->y = 20;
  box->rotation = 45;
  box->bounds = "fit";
  box->bounds_width = 200;
  box->bounds_height = 100;
  box->crop_right = 8;
  // From here the edits touch different parts of the document: a transform, visibility, a source's
  // name, a new filter, a switched off filter, an item of "Pair" and a new scene.
  ASSERT_TRUE(apply_item_transform(stage, "Main", 2, *box));
  ASSERT_TRUE(set_item_key(stage, "Main", 3, "visible", true));
  ASSERT_TRUE(rename_source(stage, "Title", "Caption"));
  ASSERT_TRUE(add_filter(stage, SourceTarget::source("Backdrop"), "color_filter_v2", "Warm", parse(R"({"gamma":0.25})")));
  ASSERT_TRUE(set_filter_enabled(stage, SourceTarget::source("Picture"), "Edges", false));
  ASSERT_TRUE(place_item_at(stage, "Pair", 2, 70, 35));
  ASSERT_TRUE(add_scene(stage, "Third"));
  // Taken after the last edit; this same value is both saved for OBS and used below as the
  // expected side.
  const json::Value document = testing::document_of(stage);

  const auto saved = std::filesystem::temp_directory_path() / ("studio-saved-" + std::to_string(getpid()) + ".json");
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before OBS is started on it.
  std::ofstream(saved) << json::value_to_pretty_text(document);
  std::string why;
  const auto report = obs_report(saved, why);
  // Removed before the checks, because a skip or a failed ASSERT leaves the test at once.
  std::filesystem::remove(saved);
  // A reason means OBS couldn't start. No report and no reason means obs_report has already
  // recorded a failure, and the next line ends the test.
  if (!report && !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(report);
  EXPECT_EQ((*report)["version"].get<std::string>().substr(0, 3), "29.");

  const auto& scenes = (*report)["scenes"];
  for (const auto& scene : std::vector<std::string>{"Main", "Second", "Third", "Pair"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(scenes.contains(scene));
    std::vector<json::Value> ours;
    for (const auto& item : *items_of(*find_source_in(document, scene))) {
      // Backup items are left out of our side before counting, because the lists are matched by
      // position and one extra entry would shift all that follow.
      if (!is_group_item_backup(item)) ours.push_back(item);
    }
    const auto& theirs = scenes[scene];
    // Must stop the test on a mismatch, as the loop below indexes both lists with the same k. The
    // filter lists further down are guarded in the same way.
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t k = 0; k < ours.size(); ++k) expect_same_item(ours[k], theirs[k]);
  }
  const auto& filters = (*report)["filters"];
  for (const auto& source : std::vector<std::string>{"Backdrop", "Picture"}) {
    SCOPED_TRACE(source);
    const auto& listed = (*find_source_in(document, source))["filters"];
    ASSERT_EQ(filters[source].size(), listed.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
      EXPECT_EQ(filters[source][k]["filterName"], listed[k]["name"]);
      // OBS reports the versioned kind, so the comparison uses "versioned_id" and not the plain
      // "id".
      EXPECT_EQ(filters[source][k]["filterKind"], listed[k]["versioned_id"]);
      EXPECT_EQ(filters[source][k]["filterEnabled"], listed[k]["enabled"]);
      // Checked in one direction only: each setting in the document must come back with the same
      // value, while settings that OBS reports beyond those are accepted.
      for (const auto& [key, value] : listed[k]["settings"].items()) {
        EXPECT_EQ(filters[source][k]["filterSettings"][key], value) << key;
      }
    }
  }
}

}  // namespace
}  // namespace corvalith::studio
