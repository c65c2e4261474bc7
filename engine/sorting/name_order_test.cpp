/*
 * Checks name ordering on mixed-case pairs.
 */
#include "engine/sorting/name_order.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace corvalith::engine {
namespace {

TEST(NameOrder, IgnoresAsciiCase) {
  // Plain comparison puts "Beta" first, since B is 66 and a is 97; the next lines expect the
  // opposite.
  EXPECT_TRUE(std::string_view("Beta") < std::string_view("alpha"));
  EXPECT_FALSE(name_before_ignoring_case("Beta", "alpha"));
  EXPECT_TRUE(name_before_ignoring_case("alpha", "Beta"));
  EXPECT_TRUE(name_before_ignoring_case("ab", "AbC"));
}
}  // namespace
}  // namespace corvalith::engine
