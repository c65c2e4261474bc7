/*
 * Gathers mixing time and wake lateness for one pass per call and, when the window fills, reduces
 * both to a summary that is logged and returned. The caller owns the stats, which carry the
 * samples and the write position from call to call, and nothing here locks them. Both times are
 * stored as whole microseconds in 32 bits, capped instead of wrapped.
 */
#include "ziroraraz/audio/thread/timing_stats.hpp"

#include <algorithm>
#include <limits>

#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::audio_thread"};
constexpr std::uint32_t kMixP99KeepUpUs = 2'000;
constexpr std::uint32_t kLateP99KeepUpUs = 5'000;

std::uint32_t saturate(std::uint64_t v) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::optional<AudioTimingSummary> record_audio_timing(AudioTimingStats& stats, std::uint64_t pass_seconds,
                                                      std::uint32_t pass_nanos, std::uint64_t late_ns) {
  // 128 bits keep the seconds from wrapping when scaled; 1 s and 2,500 ns give 1,000,002 us.
  const unsigned __int128 us = static_cast<unsigned __int128>(pass_seconds) * 1'000'000U + pass_nanos / 1'000U;
  stats.mix_us[stats.next] = saturate(us > std::numeric_limits<std::uint64_t>::max()
                                          ? std::numeric_limits<std::uint64_t>::max()
                                          : static_cast<std::uint64_t>(us));
  stats.late_us[stats.next] = saturate(late_ns / 1'000);
  if (++stats.next < kTimingWindow) return std::nullopt;
  stats.next = 0;
  std::uint64_t sum = 0;
  for (std::uint32_t v : stats.mix_us) sum += v;
  // Sorting in place loses the pass order, which nothing needs any more: next is already 0 and the
  // coming window overwrites every slot.
  std::sort(stats.mix_us.begin(), stats.mix_us.end());
  std::sort(stats.late_us.begin(), stats.late_us.end());
  AudioTimingSummary s;
  s.mix_avg_us = static_cast<std::uint32_t>(sum / kTimingWindow);
  // Index 253 leaves two larger samples, so two slow passes cannot raise the p99 but a third does.
  // These indices hold only for a window of 256.
  s.mix_p99_us = stats.mix_us[253];
  s.mix_max_us = stats.mix_us[255];
  s.late_p50_us = stats.late_us[128];
  s.late_p99_us = stats.late_us[253];
  s.late_max_us = stats.late_us[255];
  s.keeping_up = s.mix_p99_us <= kMixP99KeepUpUs && s.late_p99_us <= kLateP99KeepUpUs;
  if (s.keeping_up) {
    base::log_debug(kTarget,
                    "audio thread timing over 256 blocks mix_avg_us={} mix_p99_us={} mix_max_us={} late_p50_us={} "
                    "late_p99_us={} late_max_us={}",
                    s.mix_avg_us, s.mix_p99_us, s.mix_max_us, s.late_p50_us, s.late_p99_us, s.late_max_us);
  } else {
    base::log_warn(kTarget,
                   "audio thread timing over 256 blocks mix_avg_us={} mix_p99_us={} mix_max_us={} late_p50_us={} "
                   "late_p99_us={} late_max_us={}",
                   s.mix_avg_us, s.mix_p99_us, s.mix_max_us, s.late_p50_us, s.late_p99_us, s.late_max_us);
  }
  return s;
}

}  // namespace corvalith::ziroraraz
