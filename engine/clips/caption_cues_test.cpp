/*
 * Pins how caption JSON is read and written. A cue may come as an object with its fields in any
 * order or as an array of three, and goes out as an object; one bad cue refuses the whole body
 * with an exact message and position.
 */
#include "engine/clips/caption_cues.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

TEST(CaptionCues, BothShapesReadAndCuesAreWrittenByName) {
  // The last cue starts at the largest u64 and ends at 2, before its start, and still reads: only
  // the shape and the types are checked here.
  auto body = json::from_text<CuesBody>(
      R"({"cues":[[0,1500,"Hello"],{"text":"Hi","end_ms":900,"start_ms":100},)"
      R"({"start_ms":18446744073709551615,"end_ms":2,"text":""}]})");
  ASSERT_TRUE(body) << json::to_text(body.error());
  const std::vector<Cue> want = {{0, 1500, "Hello"}, {100, 900, "Hi"}, {18446744073709551615u, 2, ""}};
  EXPECT_EQ(body->cues, want);
  EXPECT_EQ(json::value_to_text(cues_to_json(body->cues)),
            R"([{"end_ms":1500,"start_ms":0,"text":"Hello"},{"end_ms":900,"start_ms":100,"text":"Hi"},)"
            R"({"end_ms":2,"start_ms":18446744073709551615,"text":""}])");
  // An empty span gives an empty array, not null.
  EXPECT_EQ(json::value_to_text(cues_to_json({})), "[]");
  EXPECT_EQ(json::from_text<CuesBody>(R"({"cues":[]})").value(), CuesBody{});
}

TEST(CaptionCues, ABadCueRefusesTheWholeList) {
  struct Case {
    std::string_view body;
    std::string_view want;
  };
  // Columns count from 1 and point at the last character read. In the `-1` case the value fills
  // columns 22 and 23, so the error says 23; a missing field is noticed at the closing brace,
  // column 35. A number written with a fraction or an exponent is refused even when whole, as 1e3
  // is, and 18446744073709551616, one past the largest u64, is read as floating point and refused
  // for that.
  const Case cases[] = {
      {R"({"cues":[{"start_ms":0,"end_ms":10,"text":"a","speaker":"x"}]})",
       "unknown field `speaker`, expected one of `start_ms`, `end_ms`, `text` at line 1 column 55"},
      {R"({"cues":[{"start_ms":0,"end_ms":10}]})", "missing field `text` at line 1 column 35"},
      {R"({"cues":[[0,1],{"end_ms":10,"text":"a"}]})", "invalid length 2, expected struct Cue with 3 elements at line 1 column 14"},
      {R"({"cues":[{"start_ms":-1,"end_ms":1,"text":""}]})", "invalid value: integer `-1`, expected u64 at line 1 column 23"},
      {R"({"cues":[{"start_ms":1.5,"end_ms":1,"text":""}]})", "invalid type: floating point `1.5`, expected u64 at line 1 column 24"},
      {R"({"cues":[{"start_ms":1e3,"end_ms":1,"text":""}]})", "invalid type: floating point `1000`, expected u64 at line 1 column 24"},
      {R"({"cues":[{"start_ms":"100","end_ms":1,"text":""}]})", "invalid type: string \"100\", expected u64 at line 1 column 26"},
      {R"({"cues":[{"start_ms":18446744073709551616,"end_ms":1,"text":""}]})", "invalid type: floating point `18446744073709552000`, expected u64 at line 1 column 41"},
      {R"({"cues":[[0,1500,"a",true]]})", "trailing characters at line 1 column 22"},
      {R"({"cues":[[0,1500,null]]})", "invalid type: null, expected a string at line 1 column 21"},
      {R"({"cues":[],"more":1})", "unknown field `more`, expected `cues` at line 1 column 17"},
  };
  for (const auto& c : cases) {
    auto body = json::from_text<CuesBody>(c.body);
    ASSERT_FALSE(body) << c.body;
    EXPECT_EQ(json::to_text(body.error()), c.want) << c.body;
  }
}

}  // namespace
}  // namespace corvalith::engine
