/*
 * Checks that reading MomentsConfig from JSON enforces only the field types, while ranges are left
 * to validate_moments_config.
 */
#include "core/moments/moments_config.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

TEST(MomentsConfig, DocumentFormChecksOnlyTypes) {
  // 250 fits a uint8_t and so reads, although the check allows volume only up to 100; 256
  // overflows the type and is refused.
  auto loud = json::from_text<MomentsConfig>(R"({"volume":250,"spike_factor":50})");
  ASSERT_TRUE(loud);
  EXPECT_EQ(loud->volume, 250);
  EXPECT_FALSE(json::from_text<MomentsConfig>(R"({"volume":256})"));

  // A negative big tip reads and is refused by the check.
  auto negative = json::from_text<MomentsConfig>(R"({"big_tip":-1})");
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->big_tip, -1);
  EXPECT_EQ(problem_text(validate_moments_config(*negative)), "big_tip: 0 to 100,000,000.");
  EXPECT_EQ(json::from_text<MomentsConfig>("{}").value(), MomentsConfig{});
}

}  // namespace
}  // namespace corvalith::core
