/*
 * Checks that pairs, tuples and arrays are read from and written as JSON arrays, and that other
 * input fails with exact messages. Success cases compare decoded values and written text; failure
 * cases run through two helpers, one reading straight from text and the other from a parsed tree.
 * The two paths word some errors differently, and only the text path adds a line and column.
 */
#include "base/json/tuple.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::json {
namespace {

template <class T>
std::string text_error(std::string_view text) {
  // A success yields "read", so an input accepted by mistake shows up as a plain mismatch against
  // the expected message.
  auto r = from_text<T>(text);
  return r ? "read" : to_text(r.error());
}

template <class T>
std::string value_error(std::string_view text) {
  auto v = parse_value(text);
  // A distinct word, so that bad JSON in a test is not taken for a codec error.
  if (!v) return "unparsable";
  auto r = from_value<T>(*v);
  return r ? "read" : to_text(r.error());
}

using Names = std::pair<std::string, std::string>;
using Size = std::array<std::uint32_t, 2>;

TEST(JsonTuple, ReadsExactlyItsElementsAndWritesThemInOrder) {
  auto pair = from_text<Names>(R"( ["Speakers", "hw:1"] )");
  ASSERT_TRUE(pair) << to_text(pair.error());
  EXPECT_EQ(*pair, Names("Speakers", "hw:1"));
  EXPECT_EQ(to_text(*pair), R"(["Speakers","hw:1"])");

  auto triple = from_text<std::tuple<int, bool, std::string>>(R"([-1,true,"x"])");
  ASSERT_TRUE(triple);
  EXPECT_EQ(*triple, std::make_tuple(-1, true, std::string("x")));
  EXPECT_EQ(to_value(*triple), parse_value(R"([-1,true,"x"])").value());

  auto size = from_value<std::optional<Size>>(parse_value("[1280,720]").value());
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, (Size{1280, 720}));
  EXPECT_EQ(to_text(std::optional<Size>{}), "null");
}

TEST(JsonTuple, RefusesOtherLengthsAndKinds) {
  struct Case {
    std::string_view text, text_error, value_error;
  };
  // The columns are part of the contract: 5 is the closing bracket of the one-element array, 10
  // the start of the third string, and a map refused outright reports 0.
  const Case kPairCases[] = {
      {R"(["a"])", "invalid length 1, expected a tuple of size 2 at line 1 column 5",
       "invalid length 1, expected a tuple of size 2"},
      {"[]", "invalid length 0, expected a tuple of size 2 at line 1 column 2",
       "invalid length 0, expected a tuple of size 2"},
      {R"(["a","b","c"])", "trailing characters at line 1 column 10", "invalid length 3, expected fewer elements in array"},
      {R"({"a":"b"})", "invalid type: map, expected a tuple of size 2 at line 1 column 0",
       "invalid type: map, expected a tuple of size 2"},
      {R"(["a",2])", "invalid type: integer `2`, expected a string at line 1 column 6",
       "invalid type: integer `2`, expected a string"},
  };
  for (const auto& c : kPairCases) {
    EXPECT_EQ(text_error<Names>(c.text), c.text_error) << c.text;
    EXPECT_EQ(value_error<Names>(c.text), c.value_error) << c.text;
  }
  EXPECT_EQ(text_error<Size>("[1280]"), "invalid length 1, expected an array of length 2 at line 1 column 6");
  EXPECT_EQ(text_error<Size>("[1280,-720]"), "invalid value: integer `-720`, expected u32 at line 1 column 10");
  EXPECT_EQ(text_error<std::optional<Size>>("null"), "read");
}

}  // namespace
}  // namespace corvalith::json
