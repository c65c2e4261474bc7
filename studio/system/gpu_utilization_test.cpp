#include "studio/system/gpu_utilization.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <unistd.h>

namespace corvalith::studio {
namespace {

TEST(GpuUtilization, ReadingsAndTheirAbsence) {
  EXPECT_EQ(largest_nvidia_reading("12\n87\n"), 87.0);
  EXPECT_EQ(largest_nvidia_reading("N/A\n 40 \n"), 40.0);
  EXPECT_EQ(largest_nvidia_reading("150\n"), std::nullopt);
  EXPECT_EQ(largest_nvidia_reading(""), std::nullopt);

  const auto drm = std::filesystem::temp_directory_path() / ("drm-" + std::to_string(getpid()));
  std::filesystem::create_directories(drm);
  EXPECT_EQ(busiest_card_percent(drm), std::nullopt);  // a software renderer: no card counts
  for (const auto& [card, text] : {std::pair{"card0", "30\n"}, std::pair{"card1", "130"}, std::pair{"card2", "x"}}) {
    std::filesystem::create_directories(drm / card / "device");
    std::ofstream(drm / card / "device" / "gpu_busy_percent") << text;
  }
  EXPECT_EQ(busiest_card_percent(drm), 100.0);
  std::filesystem::remove_all(drm);
  EXPECT_EQ(gpu_utilization_text(std::nullopt), "not available");
  EXPECT_EQ(gpu_utilization_text(42.4), "42%");
}

}  // namespace
}  // namespace corvalith::studio
