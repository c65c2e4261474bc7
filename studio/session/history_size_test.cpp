/*
 * Parses small JSON texts and compares their sizes with sums worked out by hand.
 */
#include "studio/session/history_size.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {
namespace {

TEST(HistorySize, EachKindHasItsFixedCost) {
  struct Case {
    std::string_view json;
    std::uint64_t want;
  };
  // "é" is two bytes in UTF-8, so 24 + 2 = 26; [1,2] is 24 + 16 + 16 = 56.
  const Case kCases[] = {
      {"null", 8},          {"true", 8},         {"0", 16},   {"1.5", 16},  {R"("abc")", 27},
      {R"("")", 24},        {R"("é")", 26},      {"[]", 24},  {"[1,2]", 56}, {"{}", 48},
      {R"({"a":"abc"})", 100},
      {R"({"s":[{"k":null}]})", 48 + 24 + 1 + (24 + 48 + 24 + 1 + 8)},
  };
  for (const auto& c : kCases) EXPECT_EQ(json_value_size(*json::parse_value(c.json)), c.want) << c.json;
}

}  // namespace
}  // namespace corvalith::studio
