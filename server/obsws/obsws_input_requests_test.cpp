/*
 * Checks the JSON builders on small literal inputs, with no engine or Studio running.
 */
#include "server/obsws/obsws_input_requests.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::server {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

TEST(ObswsInputs, TheListFiltersByKindOnlyForATextAndSkipsNamelessSources) {
  const auto sources = parse(R"([{"name":"A","kind":"x"},{"kind":"x"},{"name":"B"},{"name":"C","kind":""},7])");
  // 5 is not text, so nothing is filtered: A, B and C are listed, while the nameless object and
  // the bare 7 are dropped.
  EXPECT_EQ(input_entries(sources, json::Value(5)).size(), 3U);
  const auto empty_kind = input_entries(sources, json::Value(""));
  ASSERT_EQ(empty_kind.size(), 1U);
  EXPECT_EQ(empty_kind[0]["inputName"], "C");
  // Entry 1 is B, which has no kind: it is still listed, with a null.
  EXPECT_EQ(input_entries(sources, nullptr)[1]["inputKind"], nullptr);
}

TEST(ObswsInputs, KindNamesAreSortedWithoutRepeats) {
  EXPECT_EQ(input_kind_names(parse(R"({"inputs":["b",{"id":"a"},"b",{"id":3}]})")), parse(R"(["a","b"])"));
}

TEST(ObswsInputs, SettingsWithoutOverlaySendEveryOtherCurrentMemberAsNull) {
  EXPECT_EQ(replacing_settings(parse(R"({"a":1,"b":2})"), parse(R"({"b":3})")), parse(R"({"a":null,"b":3})"));
}

}  // namespace
}  // namespace corvalith::server
