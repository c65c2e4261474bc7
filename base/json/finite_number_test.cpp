/*
 * Checks that finite_or_null keeps a finite number and gives null for NaN and both infinities.
 */
#include "base/json/finite_number.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/value.hpp"

namespace corvalith::json {
namespace {

TEST(JsonFiniteNumber, WritesNullForANumberJsonCannotHold) {
  EXPECT_EQ(finite_or_null(1.5), Value(1.5));
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    // The number is printed because a failed is_null alone would not tell which one it was.
    EXPECT_TRUE(finite_or_null(v).is_null()) << v;
  }
}

}  // namespace
}  // namespace corvalith::json
