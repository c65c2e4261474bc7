/*
 * Missed frames are put down to rendering, to the encoders or to the card, and the load level is
 * stepped from how often the card had to be waited for. classify_missed_frames turns running
 * totals into amounts per frame, books misses in a ring of 60 one-second slots and now and then
 * returns a warning; frame_stats_of reads the ring back as a minute. Both steps keep their memory
 * in FramePacing and count on one call per frame.
 */
#include "ziroraraz/engine/frame/frame_pacing.hpp"

#include <algorithm>
#include <limits>

#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};
constexpr std::uint64_t kNs = 1'000'000'000;
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Stops at the largest value instead of wrapping; the test for 0 comes first so that b can be
// divided by.
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kU64Max / b ? kU64Max : a * b; }
std::uint64_t minus(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }
void add32(std::uint32_t& slot, std::uint64_t v) {
  slot = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::numeric_limits<std::uint32_t>::max(),
                                                            static_cast<std::uint64_t>(slot) + v));
}

MissSecond& slot_for(MissHistory& h, std::uint64_t now) {
  const auto sec = now / kNs;
  if (sec > h.second) {
    const auto gap = std::min<std::uint64_t>(sec - h.second, 60);
    // Clears the seconds that were passed over, since their slots still hold counts from a minute
    // ago: going from second 100 to 103 empties slots 41, 42 and 43. A gap of a minute or more
    // empties all 60 once.
    for (std::uint64_t s = sec - gap + 1; s <= sec; ++s) h.slots[s % 60] = {};
    h.second = sec;
  }
  return h.slots[h.second % 60];
}

}  // namespace

std::optional<FrameMissWarning> classify_missed_frames(FramePacing& p, const FrameMissInput& in) {
  const auto d_encode = minus(p.encode_us_total, p.encode_us_seen);
  const auto d_gpu = minus(p.gpu_wait_us_total, p.gpu_wait_us_seen);
  p.encode_us_seen = p.encode_us_total;
  p.gpu_wait_us_seen = p.gpu_wait_us_total;
  // Time lost shows up as missed periods in the following frame, so misses are judged by what the
  // previous call measured. These must be read before they are overwritten further down, and that
  // happens in frames without misses too.
  const auto prev_encode = p.encode_us_prev;
  const auto prev_gpu = p.gpu_wait_us_prev;

  std::uint64_t render = 0, held = 0, gpu = 0;
  if (in.missed > 0) {
    const auto period_us = std::max<std::uint64_t>(in.period_ns / 1000, 1);
    const auto missed_us = sat_mul(in.missed, period_us);
    // The encoders are held responsible when handing over took at least 60% of the time missed:
    // two periods of 33,333 µs need about 40,000 µs. An average of at least 60% of one period also
    // does, if the previous frame handed anything over.
    if (sat_mul(prev_encode, 10) >= sat_mul(missed_us, 6) ||
        (prev_encode != 0 && p.encode_ms_avg * 1000.0F >= static_cast<float>(period_us) * 0.6F)) {
      held = in.missed;
      p.held_missed_total += in.missed;
    } else {
      render = in.missed;
      p.render_missed_total += in.missed;
      // Card misses are a part of the render misses, counted in both, when the wait made up at
      // least half the time missed.
      if (sat_mul(prev_gpu, 10) >= sat_mul(missed_us, 5)) {
        gpu = in.missed;
        p.gpu_missed_total += in.missed;
      }
    }
  }
  p.encode_us_prev = d_encode;
  p.gpu_wait_us_prev = d_gpu;
  const auto skipped = minus(in.encode_skipped_count, p.encode_skipped_seen);
  p.encode_skipped_seen = in.encode_skipped_count;
  p.encode_skipped_total += skipped;

  bool near_view_change = false;
  if (render + held > 0) {
    const auto age = minus(in.now_ns, in.views.last_change_ns);
    // With views shown a change counts as near for a minute, without them for two seconds.
    near_view_change = (in.views.shown > 0 && age < 60 * kNs) || (in.views.last_change_ns != 0 && age < 2 * kNs);
  }
  if (render + held > 0 || skipped > 0) {
    auto& s = slot_for(p.history, in.now_ns);
    add32(s.render, render);
    add32(s.held, held);
    add32(s.skipped, skipped);
    if (near_view_change) add32(s.near_view_change, render + held);
  }
  if (gpu > 0) add32(slot_for(p.history, in.now_ns).gpu, gpu);

  p.gpu_since_log += gpu;
  p.render_since_log += render;
  p.held_since_log += held;
  p.skipped_since_log += skipped;
  if (p.render_since_log == 0 && p.held_since_log == 0 && p.skipped_since_log == 0) return std::nullopt;
  // Returns with the counts since the last log untouched, so misses in these five seconds go into
  // the next warning. The first warning doesn't wait.
  if (p.last_behind_log_ns && minus(in.now_ns, *p.last_behind_log_ns) < 5 * kNs) return std::nullopt;

  FrameMissWarning w;
  const auto r = p.render_since_log, h = p.held_since_log, sk = p.skipped_since_log;
  if (h > 0) {
    w.why = r > 0 ? "render and encoder fell behind" : "encoder fell behind";
  } else if (r == 0) {
    w.why = "encoder fell behind";
  } else if (sk > 0) {
    w.why = "render and encoder fell behind";
  } else {
    // With 10 render misses, 4 of them from the card still blame rendering; 5 blame the card.
    w.why = p.gpu_since_log * 2 < r ? "render fell behind" : "waiting for the GPU";
  }
  w.render_missed = r;
  w.encode_held = h;
  w.encode_skipped = sk;
  w.total_missed = in.frames_missed_total;
  w.total_encode_skipped = in.encode_skipped_count;
  w.frame_ms = in.last_frame_ms;
  w.encode_ms = p.encoder_ms;
  w.handover_ms = p.encode_ms_avg;
  p.render_since_log = p.held_since_log = p.skipped_since_log = p.gpu_since_log = 0;
  p.last_behind_log_ns = in.now_ns;
  return w;
}

// Decides on each 60th call. 12 or more forced waits raise the level, up to 2; five windows in a
// row without any lower it by one. Anything from 1 to 11 keeps the level and starts the calm count
// again.
std::uint8_t step_load_level(FramePacing& p) {
  if (++p.load_window_frames < 60) return p.load_level;
  if (p.forced_gpu_waits_window >= 12) {
    p.load_level = static_cast<std::uint8_t>(std::min(p.load_level + 1, 2));
    p.calm_windows = 0;
  } else if (p.forced_gpu_waits_window == 0) {
    if (++p.calm_windows >= 5) {
      p.load_level = static_cast<std::uint8_t>(p.load_level > 0 ? p.load_level - 1 : 0);
      p.calm_windows = 0;
    }
  } else {
    p.calm_windows = 0;
  }
  p.load_window_frames = 0;
  p.forced_gpu_waits_window = 0;
  return p.load_level;
}

void log_missed_frames(const FrameMissWarning& w) {
  base::log_warn(kTarget,
                 "frames missed: {} why={} render_missed={} encode_held={} encode_skipped={} total_missed={} "
                 "total_encode_skipped={} frame_ms={:.1f} encode_ms={:.1f} handover_ms={:.1f}",
                 w.why, w.why, w.render_missed, w.encode_held, w.encode_skipped, w.total_missed,
                 w.total_encode_skipped, w.frame_ms, w.encode_ms, w.handover_ms);
}

FrameStatsMinute frame_stats_of(const MissHistory& history, std::uint64_t now_ns) {
  FrameStatsMinute out;
  const auto current = now_ns / kNs;
  for (std::uint64_t i = 0; i < 60; ++i) {
    if (current + i < 59) continue;  // before the clock's first second
    // Place 59 is the current second and place 0 the one 59 seconds before: at second 100 the
    // minute runs from 41 to 100.
    const auto sec = current + i - 59;
    // Slots are cleared only when a miss is booked. If the last was in second 100 and it is now
    // 103, the slots for 101 to 103 still hold older counts and are passed over.
    if (sec > history.second || history.second - sec >= 60) continue;
    const auto& s = history.slots[sec % 60];
    // Card misses and those near a view change are already among these, so adding them would count
    // them twice.
    std::uint64_t v = static_cast<std::uint64_t>(s.render) + s.held + s.skipped;
    out.per_second[i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
    out.totals[0] += s.render;
    out.totals[1] += s.held;
    out.totals[2] += s.skipped;
    out.totals[3] += s.near_view_change;
    out.totals[4] += s.gpu;
  }
  return out;
}

}  // namespace corvalith::ziroraraz
