/*
 * Pins the JSON that the encode plan, the budget check and the cutter's state produce, so a
 * renamed key or a changed rule for missing values fails here. The plan's types are compared
 * through json::Value, the cutter's state as directly written text.
 */
#include "golive/encode_plan_view.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "golive/cut_state.hpp"

namespace corvalith::golive {
namespace {

TEST(EncodePlanView, AGroupNotYetMeasuredHasNullFigures) {
  const EncodeGroupView group{.id = "vertical", .canvas = DestinationCanvas::Vertical, .width = 1080,
                              .height = 1920, .fps = 30, .kbps = 4500, .codec = VideoCodec::Hevc,
                              .members = {"tiktok"}};
  // Through a Value the keys come out in alphabetical order, not in the order the fields are
  // declared.
  EXPECT_EQ(json::value_to_text(json::to_value(group)),
            R"({"canvas":"vertical","codec":"hevc","dropped_frames":null,"encode_ms":null,"fps":30,"height":1920,)"
            R"("id":"vertical","kbps":4500,"live_fps":null,"live_kbps":null,"members":["tiktok"],"width":1080})");
  EncodeGroupView measured = group;
  // JSON has no number for infinity, so a figure that is set but not finite reads as null, just
  // like a missing one.
  measured.live_fps = std::numeric_limits<float>::infinity();
  measured.encode_ms = 3.5;
  const json::Value v = json::to_value(measured);
  EXPECT_TRUE(v.at("live_fps").is_null());
  EXPECT_EQ(v.at("encode_ms"), json::Value(3.5));
}

TEST(EncodePlanView, ABudgetWithoutALimitHasNullsAndNoNote) {
  // The limit and the session maximum stay as null keys, whereas "note" is missing altogether.
  // Status and source show their defaults.
  EXPECT_EQ(json::value_to_text(json::to_value(EncodeBudgetCheck{.used_mpx_s = 124.5, .used_sessions = 2})),
            R"({"limit_mpx_s":null,"max_sessions":null,"source":"unknown","status":"unknown","used_mpx_s":124.5,)"
            R"("used_sessions":2})");
  const EncodeBudgetCheck over{.status = BudgetStatus::Over, .source = BudgetSource::NvencDefault,
                               .limit_mpx_s = 200, .max_sessions = 3, .note = "Two encodes share the card."};
  const json::Value v = json::to_value(over);
  EXPECT_EQ(v.at("source"), json::Value("nvenc_default"));
  EXPECT_EQ(v.at("status"), json::Value("over"));
  EXPECT_EQ(v.at("note"), json::Value("Two encodes share the card."));
}

TEST(EncodePlanView, TheCuttersStateIsTaggedByState) {
  // The "state" key tells the alternatives apart and comes first, followed by the fields of that
  // alternative; Waiting has none.
  EXPECT_EQ(json::to_text(CutState{cut_state::Waiting{}}), R"({"state":"waiting"})");
  EXPECT_EQ(json::to_text(CutState{cut_state::Running{"h264_nvenc", "your graphics card"}}),
            R"({"state":"running","encoder":"h264_nvenc","on":"your graphics card"})");
  EXPECT_EQ(json::to_text(CutState{cut_state::Failed{"FFmpeg stopped."}}),
            R"({"state":"failed","reason":"FFmpeg stopped."})");
}

}  // namespace
}  // namespace corvalith::golive
