/*
 * Checks that both readers answer in their own fixed order, whatever the order in the document,
 * and that they pass over what is absent or has the wrong shape.
 */
#include "studio/document/studio_mode_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

TEST(StudioModeState, ValuesInKeyOrderAndTheCopiesItemNames) {
  // "program_prev" stands first and "program_on_air" is absent: the keys still come back in array
  // order, without a gap, and the object under "items" yields no name.
  const auto document = parse(R"j({"corvalith":{"program_prev":{"items":[{"name":"Old"},{"id":3}]},
      "program_copy":{"items":{"name":"NotAList"}},"studio_mode":"Preview","other":1}})j");
  const auto values = corvalith_state_values(document);
  std::vector<std::string> keys;
  for (const auto& [key, value] : values) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"studio_mode", "program_copy", "program_prev"}));
  EXPECT_EQ(values[0].second, "Preview");
  EXPECT_EQ(program_copy_item_names(document), (std::vector<std::string>{"Old", ""}));

  const auto both = parse(R"j({"corvalith":{"program_prev":{"items":[{"name":"B"}]},
      "program_copy":{"items":[{"name":"A"}]}}})j");
  EXPECT_EQ(program_copy_item_names(both), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(corvalith_state_values(parse(R"j({"sources":[]})j")).empty());
}

}  // namespace
}  // namespace corvalith::studio
