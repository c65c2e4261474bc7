/*
 * Compares the description of a list setting with its exact JSON text, then checks the case of no
 * choices.
 */
#include "studio/kinds/list_property.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::studio {
namespace {

TEST(ListProperty, DescribesTheChoicesInOrderWithMembersSortedByKey) {
  // The default, grain, is not among the choices and must still come out as given.
  EXPECT_EQ(json::value_to_text(list_property("tune", "Tune", "Pick one.", {"film", "animation"}, "grain")),
            R"j({"choices":["film","animation"],"default":"grain","enabled":true,"group":[],"help":"Pick one.",)j"
            R"j("key":"tune","kind":"list","label":"Tune","max":null,"min":null,"slider":false,"step":null,)j"
            R"j("suffix":"","values":["film","animation"],"visible":true})j");
  // No choices must give empty arrays, not null or absent members.
  const auto empty = list_property("k", "L", "", {}, "");
  EXPECT_EQ(empty["choices"], json::Value::array());
  EXPECT_EQ(empty["values"], json::Value::array());
}

}  // namespace
}  // namespace corvalith::studio
