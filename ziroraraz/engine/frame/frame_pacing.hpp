// Why frame slots were lost: once per frame the late periods are set against what
// the frame before spent (drawing, handing pictures to encoders, waiting for the
// card), counted by cause, kept per second for the last minute, and warned about at
// most once every 5 s. A load level the previews slow down by follows the forced
// waits for the card.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace corvalith::ziroraraz {

struct MissSecond {
  std::uint32_t render = 0;
  std::uint32_t held = 0;
  std::uint32_t skipped = 0;
  std::uint32_t near_view_change = 0;
  std::uint32_t gpu = 0;
  friend bool operator==(const MissSecond&, const MissSecond&) = default;
};

// Slots indexed by engine-clock second modulo 60; `second` is the last one written.
struct MissHistory {
  std::array<MissSecond, 60> slots{};
  std::uint64_t second = 0;
};

struct FramePacing {
  std::uint64_t render_missed_total = 0;
  std::uint64_t held_missed_total = 0;
  std::uint64_t gpu_missed_total = 0;
  // Written by whoever hands pictures to encoders and waits for read-backs: the
  // frame's own time handing pictures over (what can hold the frame back), smoothed
  // per frame in encode_ms_avg.
  std::uint64_t encode_us_total = 0;
  std::uint64_t gpu_wait_us_total = 0;
  float encode_ms_avg = 0;
  // The encoders themselves run on their outputs' threads: how long the slowest takes
  // to take a picture in (at or above the frame period it falls behind), and the
  // pictures the outputs left out since the engine started.
  float encoder_ms = 0;
  std::uint64_t encode_skipped_total = 0;
  std::uint64_t encode_us_seen = 0, gpu_wait_us_seen = 0;
  std::uint64_t encode_us_prev = 0, gpu_wait_us_prev = 0;
  std::uint64_t encode_skipped_seen = 0;
  std::uint64_t render_since_log = 0, held_since_log = 0, skipped_since_log = 0, gpu_since_log = 0;
  std::optional<std::uint64_t> last_behind_log_ns;
  MissHistory history;
  std::uint32_t load_window_frames = 0;
  std::uint32_t forced_gpu_waits_window = 0;
  std::uint32_t calm_windows = 0;
  std::uint8_t load_level = 0;
};

// The Studio's view windows: how many are shown and when that last changed (0: never).
struct ViewWindows {
  std::uint32_t shown = 0;
  std::uint64_t last_change_ns = 0;
};

struct FrameMissWarning {
  std::string why;
  std::uint64_t render_missed = 0;
  std::uint64_t encode_held = 0;
  std::uint64_t encode_skipped = 0;
  std::uint64_t total_missed = 0;
  std::uint64_t total_encode_skipped = 0;
  float frame_ms = 0;
  float encode_ms = 0;    // the slowest encoder's time per picture
  float handover_ms = 0;  // the frame's own time handing pictures to the outputs
};

struct FrameMissInput {
  std::uint64_t missed = 0;  // this frame's late periods
  std::uint64_t period_ns = 0;
  std::uint64_t now_ns = 0;
  std::uint64_t encode_skipped_count = 0;  // frames the encoders left out, ever
  ViewWindows views;
  std::uint64_t frames_missed_total = 0;
  float last_frame_ms = 0;
};

// Classifies this frame's losses; a warning to log (after the lock) when one is due.
[[nodiscard]] std::optional<FrameMissWarning> classify_missed_frames(FramePacing& pacing, const FrameMissInput& in);

// One frame into the 60-frame load window; answers the load level.
std::uint8_t step_load_level(FramePacing& pacing);

void log_missed_frames(const FrameMissWarning& warning);

// The five counters of each of the 60 seconds ending with `now_ns`'s second, oldest
// first (a second the history doesn't hold is all 0), and their totals.
struct FrameStatsMinute {
  std::array<std::uint32_t, 60> per_second{};  // render + held + skipped, saturating
  std::array<std::uint64_t, 5> totals{};       // render, held, skipped, near a view change, gpu
};
[[nodiscard]] FrameStatsMinute frame_stats_of(const MissHistory& history, std::uint64_t now_ns);

}  // namespace corvalith::ziroraraz
