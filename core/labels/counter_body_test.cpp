/*
 * Checks how typed names become slugs and how a request body is laid over the default counter.
 */
#include "core/labels/counter_body.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(CounterBody, NamesAreMadeFromWhatWasTyped) {
  struct Case {
    std::string_view typed, name;
  };
  // In the first case " - " is three separators but gives one "_". The last case would be 32
  // characters long and loses its final two to the limit of 30.
  constexpr Case kCases[] = {
      {"  Boss Deaths - Total!  ", "boss_deaths_total"},
      {"deaths", "deaths"},
      {"__deaths__", "deaths"},
      {"Wins 2", "wins_2"},
      {"Café Run", "caf_run"},  // an accented letter is dropped, not replaced
      {"!!! 🎉", ""},
      {"a  -  b", "a_b"},
      {"abcdefghij abcdefghij abcdefghij", "abcdefghij_abcdefghij_abcdefgh"},
  };
  for (const auto& c : kCases) EXPECT_EQ(name_to_slug(c.typed), c.name) << c.typed;
}

TEST(CounterBody, LeftOutMembersComeFromTheDefaultCounter) {
  // `colour` is no member of a counter and is passed over without an error.
  auto draft = parse_counter_body(json::parse_value(R"({"name":"Deaths","colour":"red"})").value());
  ASSERT_TRUE(draft) << draft.error();
  EXPECT_EQ(draft->def, default_counter_def("deaths"));
  EXPECT_EQ(draft->value, 0);
  // Only the command is normalised; the reply keeps its outer spaces, and a negative start value
  // is allowed.
  draft = parse_counter_body(json::parse_value(R"({"name":"x","command":" !ÄRGER ","reply":" r ","value":-7})").value());
  ASSERT_TRUE(draft) << draft.error();
  EXPECT_EQ(draft->def.command, "!ärger") << "trimmed and lower-cased beyond ASCII";
  EXPECT_EQ(draft->def.reply, " r ") << "the reply is kept as typed";
  EXPECT_EQ(draft->value, -7);
}

}  // namespace
}  // namespace corvalith::core
