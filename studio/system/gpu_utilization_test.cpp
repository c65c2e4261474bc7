/*
 * Checks that the largest valid line wins, that "N/A" and 150 are skipped rather than clamped, and
 * that 42.4 is shown rounded as 42%.
 */
#include "studio/system/gpu_utilization.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

TEST(GpuUtilization, ReadingsAndTheirAbsence) {
  EXPECT_EQ(largest_nvidia_reading("12\n87\n"), 87.0);
  EXPECT_EQ(largest_nvidia_reading("N/A\n 40 \n"), 40.0);
  EXPECT_EQ(largest_nvidia_reading("150\n"), std::nullopt);
  EXPECT_EQ(largest_nvidia_reading(""), std::nullopt);

  EXPECT_EQ(gpu_utilization_text(std::nullopt), "not available");
  EXPECT_EQ(gpu_utilization_text(42.4), "42%");
}

}  // namespace
}  // namespace corvalith::studio
