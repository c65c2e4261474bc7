// How long each render pass takes and how late the audio thread wakes for the next,
// summarised every 256 passes in one log line: debug while the thread keeps up, a
// warning when it does not.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace corvalith::ziroraraz {

inline constexpr std::size_t kTimingWindow = 256;

struct AudioTimingStats {
  std::array<std::uint32_t, kTimingWindow> mix_us{};
  std::array<std::uint32_t, kTimingWindow> late_us{};
  std::uint64_t next = 0;
};

struct AudioTimingSummary {
  std::uint32_t mix_avg_us = 0;
  std::uint32_t mix_p99_us = 0;
  std::uint32_t mix_max_us = 0;
  std::uint32_t late_p50_us = 0;
  std::uint32_t late_p99_us = 0;
  std::uint32_t late_max_us = 0;
  bool keeping_up = true;
};

// Records one pass; every 256th call summarises and logs the window and returns it.
std::optional<AudioTimingSummary> record_audio_timing(AudioTimingStats& stats, std::uint64_t pass_seconds,
                                                      std::uint32_t pass_nanos, std::uint64_t late_ns);

}  // namespace corvalith::ziroraraz
