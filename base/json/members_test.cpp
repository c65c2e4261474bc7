/*
 * Reads one parsed document holding every JSON kind, then values that are no objects and null
 * pointers, and finally builds objects with put_member and compares them with parsed text.
 */
#include "base/json/members.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::json {
namespace {

// The shared readers must never take a member of another kind for one they read.
TEST(JsonMembers, ReadOnlyTheKindTheyAskFor) {
  // `big` is 2^64 - 1, which no signed integer can hold, so it must be read as unsigned from start
  // to end.
  const auto parsed = parse_value(R"({"n": 7, "neg": -3, "big": 18446744073709551615, "frac": 2.5,
                                     "on": true, "off": false, "text": "7", "obj": {"a": 1}, "list": [1],
                                     "nil": null})");
  ASSERT_TRUE(parsed);
  const Value& doc = *parsed;
  // What the five readers must give for one name. `nil` is present although its value is null:
  // only a name that isn't there counts as absent.
  struct Case {
    const char* name;
    bool present;
    bool object;
    std::uint64_t count;
    double number;
    bool flag;
  };
  constexpr Case kCases[] = {
      {"missing", false, false, 0, 0, false},
      {"n", true, false, 7, 7, false},
      {"neg", true, false, 0, -3, false},
      {"big", true, false, std::numeric_limits<std::uint64_t>::max(), 18446744073709551615.0, false},
      {"frac", true, false, 0, 2.5, false},
      {"on", true, false, 0, 0, true},
      {"off", true, false, 0, 0, false},
      {"text", true, false, 0, 0, false},
      {"obj", true, true, 0, 0, false},
      {"list", true, false, 0, 0, false},
      {"nil", true, false, 0, 0, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(member(doc, c.name) != nullptr, c.present) << c.name;
    EXPECT_EQ(object_member(doc, c.name) != nullptr, c.object) << c.name;
    EXPECT_EQ(count_of(&doc, c.name), c.count) << c.name;
    // Exact comparison is fine here: -3, 7 and 2.5 have exact doubles, and the literal for `big`
    // rounds to the same double as the converted integer.
    EXPECT_EQ(number_of(&doc, c.name), c.number) << c.name;
    EXPECT_EQ(flag_of(&doc, c.name), c.flag) << c.name;
  }
  // Compares addresses: both lookups must reach the same member, not equal copies.
  EXPECT_EQ(object_member(doc, "obj"), member(doc, "obj"));
}

TEST(JsonMembers, ReadNothingOutOfANonObject) {
  // The first text is an array whose element has an `a`; the lookup must not reach into elements.
  for (const char* text : {R"([{"a": 1}])", "\"a\"", "1", "null"}) {
    const auto parsed = parse_value(text);
    ASSERT_TRUE(parsed) << text;
    const Value& v = *parsed;
    EXPECT_EQ(member(v, "a"), nullptr) << text;
    EXPECT_EQ(object_member(v, "a"), nullptr) << text;
    EXPECT_EQ(count_of(&v, "a"), 0U) << text;
  }
  EXPECT_EQ(count_of(nullptr, "a"), 0U);
  EXPECT_EQ(number_of(nullptr, "a"), 0);
  EXPECT_FALSE(flag_of(nullptr, "a"));
}

TEST(JsonMembers, TakeAWholeNumberBuiltInEitherSign) {
  // A value built in code holds a non-negative int as a signed integer; parsed, it is unsigned.
  EXPECT_EQ(unsigned_whole(nullptr), std::nullopt);
  const Value built = 5;
  EXPECT_EQ(unsigned_whole(&built), 5U);
  const Value negative = -1;
  EXPECT_EQ(unsigned_whole(&negative), std::nullopt);
  // The kind decides, not the value: 5.0 is whole but held as a float, so it is no count.
  const Value whole_float = 5.0;
  EXPECT_EQ(unsigned_whole(&whole_float), std::nullopt);
}

// Put in any order, over a null or over a member already there, the object is
// the one the text describes.
TEST(JsonMembers, PutMembersMakeTheObjectInAnyOrder) {
  Value in_order;
  for (const char* key : {"a", "b", "c"}) put_member(in_order, key, key);
  Value shuffled;
  // After `c`, both `a` and `b` belong before the last member, so the end hint is wrong twice.
  for (const char* key : {"c", "a", "b"}) put_member(shuffled, key, key);
  const auto want = parse_value(R"({"a":"a","b":"b","c":"c"})");
  ASSERT_TRUE(want);
  EXPECT_EQ(in_order, *want);
  EXPECT_EQ(shuffled, *want);
  // The string under `a` gives way to a number, with no second `a` beside it.
  put_member(shuffled, "a", 1);
  EXPECT_EQ(shuffled, *parse_value(R"({"a":1,"b":"b","c":"c"})"));
}

}  // namespace
}  // namespace corvalith::json
