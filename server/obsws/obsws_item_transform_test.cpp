/*
 * Checks both directions of the transform on a default ItemBox changed in a few fields. The
 * outgoing test compares the whole JSON text once, then single members. The incoming tests run the
 * client's object through apply_obs_transform, and the table of cases follows it with the Studio's
 * own limit check, as a real change needs both.
 */
#include "server/obsws/obsws_item_transform.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/error.hpp"
#include "engine/studio_host/studio_field_help.hpp"

namespace corvalith::server {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

TEST(ObswsItemTransform, TheClientsObjectFillsAnUnknownSizeAndFlipsKeepWidthsPositive) {
  studio::ItemBox box;
  box.rotation = 0.1F;
  box.bounds = "Fit";  // not a word: sent as none
  const auto plain = obs_transform_from_item(box);
  // Comparing text also pins the member order and that floats are written with a decimal point.
  // The rotation is built from 0.1F because the float widened to double is not the double 0.1.
  EXPECT_EQ(json::value_to_text(plain),
            R"({"alignment":0,"boundsAlignment":0,"boundsHeight":0.0,"boundsType":"OBS_BOUNDS_NONE","boundsWidth":0.0,)"
            R"("cropBottom":0,"cropLeft":0,"cropRight":0,"cropTop":0,"height":1080.0,"positionX":0.0,"positionY":0.0,)"
            R"("rotation":)" + json::value_to_text(json::Value(static_cast<double>(0.1F))) +
                R"(,"scaleX":1.0,"scaleY":1.0,"sourceHeight":1080.0,"sourceWidth":1920.0,"width":1920.0})");
  box.scale_x = -2;
  box.width = 100;
  box.bounds = "fill";
  box.x = std::numeric_limits<float>::infinity();
  const auto flipped = obs_transform_from_item(box);
  EXPECT_EQ(flipped["scaleX"], -2.0);
  // 100 wide times the absolute scale 2; the minus shows only in `scaleX`.
  EXPECT_EQ(flipped["width"], 200.0);
  EXPECT_EQ(flipped["sourceWidth"], 100.0);
  EXPECT_EQ(flipped["boundsType"], "OBS_BOUNDS_SCALE_OUTER");
  // Infinity cannot be written in JSON, so null is expected.
  EXPECT_EQ(flipped["positionX"], nullptr);
}

// Applying reads types in a fixed order; the Studio's check then refuses values
// out of its limits, so a type fault wins over a range fault.
TEST(ObswsItemTransform, ApplyingReadsTypesAndTheCheckRefusesRanges) {
  struct Case { std::string_view object, want; };
  const Case cases[] = {
      {R"({})", "ok"},
      {R"({"positionX":null,"boundsType":null})", "ok"},
      {R"({"positionX":5})", "ok"},
      {R"({"positionX":"5"})", "401 `positionX` must be a number."},
      {R"({"alignment":3})", "702 alignment, bounds_alignment: OBS's bits (0 middle; 1 left, 2 right, 4 top, 8 bottom)."},
      {R"({"alignment":-1})", "401 `alignment` must be a non-negative integer."},
      {R"({"boundsAlignment":4294967296})", "401 `boundsAlignment` must be a non-negative integer."},
      {R"({"cropLeft":-4})", "702 crop_left, crop_top, crop_right, crop_bottom: from 0 to 100000 pixels."},
      {R"({"cropLeft":2.5})", "401 `cropLeft` must be an integer."},
      {R"({"cropBottom":2147483648})", "401 `cropBottom` must be an integer."},
      {R"({"scaleX":0})", "702 scale_x, scale_y: from 0.0001 to 1000, either sign (minus flips)."},
      {R"({"scaleX":-0.0001})", "ok"},
      {R"({"scaleY":1000.5})", "702 scale_x, scale_y: from 0.0001 to 1000, either sign (minus flips)."},
      {R"({"positionX":100000})", "ok"},
      {R"({"positionY":100000.01})", "702 x, y: numbers from -100000 to 100000."},
      {R"({"boundsWidth":0})", "ok"},
      {R"({"boundsHeight":-1})", "702 bounds_width, bounds_height: from 0 to 100000."},
      {R"({"boundsType":"Fit"})", "402 Unknown `boundsType` value."},
      {R"({"boundsType":3})", "401 `boundsType` must be a string."},
      {R"({"boundsType":"fill"})", "ok"},
      {R"({"boundsType":"OBS_BOUNDS_MAX_ONLY"})", "ok"},
      {R"({"scaleX":0,"cropTop":"x"})", "401 `cropTop` must be an integer."},
      {R"({"rotation":"a","positionY":"b"})", "401 `positionY` must be a number."},
  };
  // Each outcome is flattened to one text: "ok", the request error's code and comment, or the
  // limit check's message. The limit check runs only if applying succeeded, which is why a zero
  // `scaleX` beside a text `cropTop` gives the 401.
  for (const auto& c : cases) {
    // A fresh box for each case keeps earlier values out. The empty object giving "ok" shows that
    // the default box itself is within the limits.
    studio::ItemBox box;
    std::string got = "ok";
    if (auto applied = apply_obs_transform(box, parse(c.object)); !applied) {
      got = std::to_string(applied.error().code) + " " + applied.error().comment;
    } else if (auto checked = engine::check_item_transform(box); !checked) {
      // The 702 is put in front by this test, to tell a limit error from the 401 and 402 of
      // applying.
      got = "702 " + engine::to_text(checked.error());
    }
    EXPECT_EQ(got, c.want) << c.object;
  }
}

TEST(ObswsItemTransform, AppliedMembersLandInTheirFieldsAsFloats) {
  studio::ItemBox box;
  box.width = 640;
  // `width` and `sourceWidth` are sent along to show that they are passed over without an error:
  // the box keeps its 640.
  ASSERT_TRUE(apply_obs_transform(box, parse(R"({"positionX":0.1,"positionY":-20,"boundsType":"OBS_BOUNDS_SCALE_OUTER",)"
                                             R"("cropRight":7,"alignment":5,"width":5,"sourceWidth":9})")));
  // Compared with the float, since the double 0.1 was narrowed when it was stored.
  EXPECT_EQ(box.x, 0.1F);
  EXPECT_EQ(box.y, -20.0F);
  EXPECT_EQ(box.bounds, "fill");
  EXPECT_EQ(box.crop_right, 7);
  EXPECT_EQ(box.alignment, 5U);
  EXPECT_EQ(box.width, 640U);  // the size members are the Studio's, never the client's
}

}  // namespace
}  // namespace corvalith::server
