/*
 * Pins the JSON text of the scene results and how the readers treat well-formed but unfitting
 * input. The writers are checked against whole texts, so key order, number style and the choice
 * between null and a left-out member all count. The readers are checked through the struct they
 * return or the exact error text. Both helpers go through the json library: parse makes the value
 * a reader takes, and text_of flattens what a writer returned.
 */
#include "studio/scenes/scene_results.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {
namespace {

// The text must be well-formed JSON, since the result is dereferenced at once; the refusal cases
// below are therefore valid documents of the wrong shape.
json::Value parse(std::string_view text) { return *json::parse_value(text); }
std::string text_of(const json::Value& v) { return json::value_to_text(v); }

TEST(SceneResults, WritersSortMembersAndKeepTheirAbsentRules) {
  ItemBox t;
  // JSON has no NaN, so the writer puts null here, while the untouched scale_y shows its default
  // of 1.0.
  t.scale_x = std::numeric_limits<float>::quiet_NaN();
  t.x = 10.5F;
  t.crop_left = -4;
  // Float members keep a fraction even when whole (0.0), while the integer ones such as the crops
  // are written bare (0).
  EXPECT_EQ(text_of(item_box_to_json(t)),
            R"({"alignment":0,"bounds":"none","bounds_alignment":0,"bounds_height":0.0,"bounds_width":0.0,)"
            R"("crop_bottom":0,"crop_left":-4,"crop_right":0,"crop_top":0,"height":0,"rotation":0.0,)"
            R"("scale_x":null,"scale_y":1.0,"width":0,"x":10.5,"y":0.0})");

  // An empty scope leaves its key out altogether instead of writing null.
  EXPECT_EQ(text_of(filter_list_to_json({{"Blur", "blur", true, std::nullopt}, {"Key", "chroma", false, "item"}})),
            R"([{"enabled":true,"kind":"blur","name":"Blur"},{"enabled":false,"kind":"chroma","name":"Key","scope":"item"}])");
  // Capture 0 is a value and is written; only the empty optional drops the key.
  EXPECT_EQ(text_of(source_list_to_json({{"Cam", "camera", {"Main"}, std::nullopt}, {"Desk", "screen_capture", {}, 0}})),
            R"([{"kind":"camera","name":"Cam","scenes":["Main"]},{"capture":0,"kind":"screen_capture","name":"Desk","scenes":[]}])");
  // The two optionals of a scene differ: a missing transition is written as null, a missing
  // transition_name leaves no key.
  EXPECT_EQ(text_of(scene_list_to_json({{"Main", 3, true, false, std::nullopt, std::nullopt},
                                        {"BRB", 1, false, true, TransitionInfo{"fade", 300}, "Slow"}})),
            R"([{"current":true,"items":3,"name":"Main","preview":false,"transition":null},)"
            R"({"current":false,"items":1,"name":"BRB","preview":true,"transition":{"kind":"fade","ms":300},)"
            R"("transition_name":"Slow"}])");
  EXPECT_EQ(text_of(transition_matrix_to_json({{std::nullopt, "BRB", "Fade"}})),
            R"([{"from":null,"to":"BRB","transition":"Fade"}])");
  EXPECT_EQ(text_of(file_references_to_json({{"Logo", std::nullopt, "image", "image_path", "Image", "/a.png"}})),
            R"([{"key":"image_path","kind":"image","label":"Image","parent":null,"path":"/a.png","source":"Logo"}])");
  EXPECT_EQ(text_of(media_status_to_json({MediaState::Ended, 5, 9, std::nullopt})),
            R"({"duration_ms":9,"state":"ended","time_ms":5})");
  // A time of -1 is written as it stands, and file_bytes appears only because it holds a value
  // here.
  EXPECT_EQ(text_of(media_status_to_json({MediaState::Playing, -1, 9, 1024})),
            R"({"duration_ms":9,"file_bytes":1024,"state":"playing","time_ms":-1})");
  EXPECT_EQ(text_of(filter_list_to_json({})), "[]");
}

TEST(SceneResults, BoundsWordAndScreenCaptureType) {
  struct Case {
    std::optional<std::string_view> type;
    std::string_view word;
  };
  // Whole numbers pick a word, and 9 lands on the same last word as 6. A negative number, a
  // string, a fraction form such as 2.0 and a missing value give "none".
  const Case cases[] = {{"0", "none"}, {"1", "stretch"}, {"6", "max"}, {"9", "max"},
                        {"-1", "none"}, {"\"stretch\"", "none"}, {"2.0", "none"}, {std::nullopt, "none"}};
  for (const auto& c : cases) {
    std::optional<json::Value> v;
    // With no type, v stays empty and the call below gets a null pointer, which stands for a
    // missing member.
    if (c.type) v = parse(*c.type);
    EXPECT_EQ(bounds_word(v ? &*v : nullptr), c.word) << c.type.value_or("(missing)");
  }
  // For a screen capture, a missing or negative type reads as 0; another source kind gives no type
  // at all, even when its settings hold one.
  const auto with = parse(R"({"type":2})");
  const auto without = parse(R"({"display":1})");
  const auto odd = parse(R"({"type":-3})");
  EXPECT_EQ(screen_capture_type("screen_capture", &with), 2u);
  EXPECT_EQ(screen_capture_type("screen_capture", &without), 0u);
  EXPECT_EQ(screen_capture_type("screen_capture", &odd), 0u);
  EXPECT_EQ(screen_capture_type("camera", &with), std::nullopt);
}

// Item members without the outer braces and without x, so that each test can put its own start in
// front. Width and height are left out on purpose of the first read below, which expects width 0.
constexpr std::string_view kRequired =
    R"("y":20.5,"rotation":0,"scale_x":1,"scale_y":1,"alignment":5,"bounds":"fit","bounds_alignment":0,)"
    R"("bounds_width":0,"bounds_height":0,"crop_left":-4,"crop_top":0,"crop_right":0,"crop_bottom":0)";

TEST(SceneResults, ItemBoxReadsFromTheStudiosValue) {
  // Covers three lenient rules at once: a whole number is taken for a float member, the unknown
  // "opacity" is passed over, and an absent width becomes 0.
  auto ok = item_box_from_json(parse(R"({"x":10,"opacity":"skipped",)" + std::string(kRequired) + "}"));
  ASSERT_TRUE(ok) << json::to_text(ok.error());
  EXPECT_EQ(ok->x, 10.0F);
  EXPECT_EQ(ok->y, 20.5F);
  EXPECT_EQ(ok->crop_left, -4);
  EXPECT_EQ(ok->width, 0u);
  EXPECT_EQ(ok->bounds, "fit");
  // What the writer puts out must read back as an equal box, including the members that the input
  // text didn't have.
  auto again = item_box_from_json(item_box_to_json(*ok));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *ok);

  struct Case {
    std::string text;
    std::string_view error;
  };
  auto with = [](std::string_view replace, std::string_view by) {
    std::string s = R"({"x":1,)" + std::string(kRequired) + "}";
    // The piece to replace must occur in the text: otherwise find returns npos and replace throws.
    // An empty replacement removes the member, so the piece has to include its comma to keep the
    // JSON valid.
    s.replace(s.find(replace), replace.size(), by);
    return s;
  };
  // An integer member refuses 5.0 although it is whole, and 2147483648 is one more than an i32 can
  // hold. A wrong type and a value out of range give different messages.
  const Case cases[] = {
      {with(R"("alignment":5)", R"("alignment":5.0)"), "invalid type: floating point `5`, expected u32"},
      {with(R"("alignment":5)", R"("alignment":-1)"), "invalid value: integer `-1`, expected u32"},
      {with(R"("bounds":"fit")", R"("bounds":null)"), "invalid type: null, expected a string"},
      {with(R"("crop_left":-4)", R"("crop_left":2147483648)"), "invalid value: integer `2147483648`, expected i32"},
      {with(R"("rotation":0,)", ""), "missing field `rotation`"},
      {"[1,2]", "invalid type: sequence, expected struct ItemBox"},
      {"7", "invalid type: integer `7`, expected struct ItemBox"},
  };
  for (const auto& c : cases) {
    auto got = item_box_from_json(parse(c.text));
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(json::to_text(got.error()), c.error) << c.text;
  }
  // The first missing member in table order is named.
  std::string two = with(R"("rotation":0,)", "");
  // 13 is the length of "crop_top":0, with its quotes and comma, so rotation and crop_top are now
  // both missing.
  two.replace(two.find(R"("crop_top":0,)"), 13, "");
  EXPECT_EQ(json::to_text(item_box_from_json(parse(two)).error()), "missing field `rotation`");
}

TEST(SceneResults, TransitionInfoReader) {
  struct Case {
    std::string_view text;
    std::string_view error;  // empty: reads as fade 300
  };
  // Both an object in any key order and a two-element array are accepted. Extra object keys are
  // ignored, but an array must have exactly two elements. 4294967296 is one past the largest u32,
  // and a quoted number isn't converted.
  const Case cases[] = {
      {R"({"ms":300,"kind":"fade"})", ""},
      {R"(["fade",300])", ""},
      {R"({"kind":"fade","ms":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"ms":1})", "missing field `kind`"},
      {R"(["fade"])", "invalid length 1, expected struct TransitionInfo with 2 elements"},
      {R"(["fade",300,1])", "invalid length 3, expected fewer elements in array"},
      {R"({"kind":"fade","ms":300,"extra":[1]})", ""},
      {R"({"kind":"fade","ms":300.0})", "invalid type: floating point `300`, expected u32"},
      {R"({"kind":"fade","ms":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"kind":"fade","ms":"300"})", "invalid type: string \"300\", expected u32"},
  };
  for (const auto& c : cases) {
    auto got = transition_info_from_json(parse(c.text));
    if (c.error.empty()) {
      // The streamed message is evaluated only when the assertion fails, so error() isn't asked
      // for on a good result.
      ASSERT_TRUE(got) << c.text << ": " << json::to_text(got.error());
      EXPECT_EQ(*got, (TransitionInfo{"fade", 300}));
    } else {
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(json::to_text(got.error()), c.error) << c.text;
    }
  }
}

TEST(SceneResults, MatrixRulesAndStudioOptionsRead) {
  // A rule without "transition" reads as an empty name, and the writer then puts that empty string
  // out; an explicit null for it is refused further down.
  const auto rule = transition_rule_from_json(parse(R"({"from":null,"to":"BRB"})"));
  ASSERT_TRUE(rule) << json::to_text(rule.error());
  EXPECT_EQ(*rule, (TransitionMatrixRule{std::nullopt, "BRB", ""}));
  EXPECT_EQ(json::value_to_text(transition_matrix_to_json({*rule})), R"([{"from":null,"to":"BRB","transition":""}])");
  EXPECT_FALSE(transition_rule_from_json(parse(R"({"to":"BRB","transition":null})")));

  const auto options = [](std::string_view text) {
    const auto v = parse(text);
    return studio_options_from_json(&v);
  };
  // Members that aren't named take their defaults. One member of the wrong type, as in the next
  // case, gives the defaults for the whole object, and so do a non-object and a null pointer.
  EXPECT_EQ(options(R"({"swap":false})"), (StudioOptions{false, true, false, false}));
  EXPECT_EQ(options(R"({"swap":false,"double_click":1})"), StudioOptions{});
  EXPECT_EQ(options("[]"), StudioOptions{});
  EXPECT_EQ(studio_options_from_json(nullptr), StudioOptions{});
}

}  // namespace
}  // namespace corvalith::studio
