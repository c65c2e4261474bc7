// The picture the test writer sends and the test client expects: NV12 whose every
// byte tells its place, so a shifted, scaled or swapped picture shows.
#pragma once

#include <cstdint>
#include <vector>

namespace corvalith::wincam::testing {

inline constexpr std::uint32_t kPatternWidth = 640;
inline constexpr std::uint32_t kPatternHeight = 360;

[[nodiscard]] std::vector<std::uint8_t> test_pattern(std::uint32_t width, std::uint32_t height);

}  // namespace corvalith::wincam::testing
