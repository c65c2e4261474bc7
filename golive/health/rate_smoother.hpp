// One steady upload figure from readings about a second apart: the
// time-weighted mean of the last 15 seconds, capped at a ceiling unless the
// mean stays clearly above it (then the higher figure is held).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace corvalith::golive {

struct RateSmoother {
  struct Sample {
    std::chrono::steady_clock::time_point at;
    std::uint32_t kbps = 0;
  };
  std::deque<Sample> window;
  std::optional<std::chrono::steady_clock::time_point> last_time;
  std::uint32_t last_ceiling = 0;
  std::uint32_t last_result = 0;
  std::uint32_t held = 0;
  bool holding = false;
};

// A value of 0 means no reading and starts over.
[[nodiscard]] std::uint32_t smooth_upload_rate(RateSmoother& smoother, std::chrono::steady_clock::time_point now,
                                               std::uint32_t kbps, std::uint32_t ceiling);

}  // namespace corvalith::golive
