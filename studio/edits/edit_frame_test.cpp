// The one frame of every edit: what it counts, what it hands on, how it finds its
// target, and how it refuses a borrow that conflicts with one already held.
#include "studio/edits/edit_frame.hpp"

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/item_transform_edit.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::stage_of;
using testing::text_of;

constexpr std::string_view kCollection = R"({"sources":[
  {"id":"scene","name":"S","settings":{"items":[{"id":1,"name":"A"},{"id":2,"name":"G"}]}},
  {"id":"group","name":"G","settings":{"items":[{"id":3,"name":"A"}]}},
  {"id":"color_source_v3","name":"A"},
  {"name":"Mic"},
  7],
  "DesktopAudioDevice1":{"name":"Mic","volume":1.0},
  "AuxAudioDevice2":{"name":"Aux","volume":1.0}})";

TEST(EditFrame, CountsHandsOnAndFindsItsTarget) {
  auto stage = stage_of(kCollection);
  const auto mark = [](json::Value& s) { s["marked"] = true; };

  ASSERT_TRUE(edit_named_source(*stage, "Aux", mark));  // only a channel has it
  EXPECT_EQ(document_of(*stage)["AuxAudioDevice2"]["marked"], true);
  ASSERT_TRUE(edit_named_source(*stage, "Mic", mark));  // "sources" wins over the channel
  EXPECT_EQ(document_of(*stage)["sources"][3]["marked"], true);
  EXPECT_FALSE(document_of(*stage)["DesktopAudioDevice1"].contains("marked"));
  EXPECT_EQ(stage->revision, 2U);

  const auto before = document_of(*stage);
  EXPECT_EQ(edit_named_source(*stage, "Nobody", mark).error().text, "There's no source called \"Nobody\".");
  EXPECT_EQ(stage->revision, 3U);  // a lookup that failed under the write borrow still counts
  EXPECT_EQ(document_of(*stage), before);

  ASSERT_TRUE(place_item_at(*stage, "S", 3, 5, 5));  // the item sits in the group the scene shows
  EXPECT_EQ(text_of(document_of(*stage)["sources"][1]["settings"]["items"][0]["pos"]), R"({"x":5.0,"y":5.0})");
  EXPECT_EQ(place_item_at(*stage, "S", 9, 0, 0).error().text, "\"S\" has no item 9.");
  const auto counted = stage->revision;
  EXPECT_EQ(place_item_at(*stage, "A", 1, 0, 0).error().text, "\"A\" isn't a scene.");
  EXPECT_EQ(stage->revision, counted);  // checked before the write borrow: nothing counted

  {
    SyncPause pause(*stage);
    ASSERT_TRUE(edit_named_source(*stage, "A", mark));
  }
  EXPECT_EQ(stage->revision, counted);
  EXPECT_EQ(document_of(*stage)["sources"][2]["marked"], true);
}

TEST(EditFrame, AConflictingBorrowIsAnInternalFailureThatChangesNothing) {
  base::testing::LogCapture log("corvalith::studio");
  auto stage = stage_of(kCollection);
  const auto before = document_of(*stage);
  {
    auto reading = stage->document.read();
    ASSERT_TRUE(reading);
    const auto r = edit_named_source(*stage, "A", [](json::Value& s) { s["marked"] = true; });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "Corvalith's Studio was still busy with another change: try again.");
  }
  EXPECT_EQ(document_of(*stage), before);
  EXPECT_EQ(stage->revision, 0U);
  ASSERT_EQ(log.lines().size(), 1U);
  EXPECT_NE(log.lines()[0].find("a write borrow of the Studio's stage conflicts with one held"), std::string::npos);
}

}  // namespace
}  // namespace corvalith::studio
