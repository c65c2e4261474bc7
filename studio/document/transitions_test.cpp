/*
 * Feeds single matrix elements to transition_rules_from_json and compares what comes back: one
 * expected rule, or an empty list when the element is skipped.
 */
#include "studio/document/transitions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

TEST(TransitionMatrix, RulesReadFromObjectsAndTriplesOnly) {
  using R = TransitionMatrixRule;
  // An empty optional stands for Any on either side of a rule.
  const std::optional<std::string> any;
  struct Case {
    const char* element;
    std::optional<R> want;
  };
  // A blank scene turns into Any, but a scene or transition with other text keeps its outer
  // spaces: " A " stays " A ". A number is not read as Any; it drops the rule.
  const Case cases[] = {
      {R"({"from": "  ", "to": "B", "transition": "Fade"})", R{any, "B", "Fade"}},
      {R"({"from": " A ", "to": null, "transition": " Fade ", "note": 1})", R{" A ", any, " Fade "}},
      {R"({"from": null, "to": null, "transition": "Fade"})", std::nullopt},
      {R"({"to": "B", "transition": "\t"})", std::nullopt},
      {R"({"from": "A", "transition": null})", std::nullopt},
      {R"({"from": "A"})", std::nullopt},
      {R"({"from": 5, "to": "B", "transition": "Fade"})", std::nullopt},
      {R"(["A", "B", "Cut"])", R{"A", "B", "Cut"}},
      {R"([null, "B", "Cut"])", R{any, "B", "Cut"}},
      {R"(["A", "B"])", std::nullopt},
      {R"(["A", "B", "Cut", "x"])", std::nullopt},
      {R"(["A", 1, "Cut"])", std::nullopt},
      {R"(["A", "B", null])", std::nullopt},
      {R"("A")", std::nullopt},
  };
  for (const auto& c : cases) {
    // Each element is parsed alone, so a skipped one shows as an empty list.
    const auto rules = transition_rules_from_json(parse(std::string("[") + c.element + "]"));
    if (c.want) {
      EXPECT_EQ(rules, std::vector<R>{*c.want}) << c.element;
    } else {
      EXPECT_TRUE(rules.empty()) << c.element;
    }
  }
  // The matrix itself must be an array; a bare object gives no rules.
  EXPECT_TRUE(transition_rules_from_json(parse(R"({"from": "A", "transition": "Cut"})")).empty());
}

}  // namespace
}  // namespace corvalith::studio
