/*
 * Pins down the exact JSON text of the saved targets: which forms are read, the precise error for
 * the others, and how the vertical target is written. Error positions are part of what is
 * compared.
 */
#include "golive/saved_targets.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::golive {
namespace {

TEST(SavedTargets, StreamServiceReadsBothFormsAndRefusesTheRest) {
  struct Case {
    std::string text;
    std::string_view error;  // empty: reads as kind "x"
  };
  const Case cases[] = {
      {R"({"settings":{},"kind":"x"})", ""},
      {R"({"kind":"x","settings":{},"other":[1,2]})", ""},
      {R"(["x",{"server":"a"}])", ""},
      {R"({"kind":"x"})", "missing field `settings` at line 1 column 12"},
      {R"({"settings":1})", "missing field `kind` at line 1 column 14"},
      {R"(["x"])", "invalid length 1, expected struct StreamService with 2 elements at line 1 column 5"},
      {R"(["x",1,2])", "trailing characters at line 1 column 8"},
      {R"({"kind":"x","settings":{}}x)", "trailing characters at line 1 column 27"},
      {R"({"kind":"x","kind":"y","settings":{}})", "duplicate field `kind` at line 1 column 18"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"kind":"x","settings":)" + std::string(130, '[') + std::string(130, ']') + "}",
       "recursion limit exceeded at line 1 column 150"},
  };
  for (const auto& c : cases) {
    auto got = stream_service_from_json(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.text << ": " << json::to_text(got.error());
      EXPECT_EQ(got->kind, "x");
    } else {
      ASSERT_FALSE(got) << c.text.substr(0, 60);
      EXPECT_EQ(json::to_text(got.error()), c.error) << c.text.substr(0, 60);
    }
  }
  // The settings keep their content as given, whatever keys they hold.
  EXPECT_EQ(json::value_to_text(stream_service_from_json(R"(["x",{"server":"a"}])")->settings), R"({"server":"a"})");
}

TEST(SavedTargets, VerticalBeforeIsCompactServerThenKey) {
  EXPECT_EQ(vertical_before_to_json({}), R"({"server":"","key":""})");
  // A quote and a backslash check that escaping survives writing and reading back.
  const VerticalBefore b{"rtmp://a/\"live\"", "k\\1"};
  EXPECT_EQ(vertical_before_to_json(b), R"({"server":"rtmp://a/\"live\"","key":"k\\1"})");
  EXPECT_EQ(vertical_before_from_json(vertical_before_to_json(b)), b);
}

}  // namespace
}  // namespace corvalith::golive
