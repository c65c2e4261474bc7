/*
 * Lowers the quality percentage when uploads get worse and raises it again after a calm stretch.
 * Each tick compares the new snapshot with the one kept in the state, then stores it for the next
 * tick. The observing variant keeps the same history without changing quality.
 */
#include "core/show/auto_quality.hpp"

#include <algorithm>

namespace corvalith::core {
namespace {

// Gives 0 instead of wrapping to a huge number when the clock reads earlier than the stored time.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

bool all_disconnected(const UploadSnapshot& s) {
  return !s.destinations.empty() &&
         std::none_of(s.destinations.begin(), s.destinations.end(), [](const auto& d) { return d.connected; });
}

}  // namespace

bool upload_got_worse(const UploadSnapshot& previous, const UploadSnapshot& now) {
  if (now.dropped > previous.dropped || (now.paused && !previous.paused)) return true;
  if (previous.destinations.empty() || now.destinations.empty()) return false;
  int compared = 0, worse = 0;
  for (const auto& d : now.destinations) {
    auto before = std::find_if(previous.destinations.begin(), previous.destinations.end(),
                               [&](const auto& p) { return p.name == d.name; });
    // A destination that is new or was already down has no baseline to compare with.
    if (before == previous.destinations.end() || !before->connected) continue;
    if (!d.connected || d.connected_ms < before->connected_ms) {
      // Dropped or reconnected since the last tick.
      ++compared;
      ++worse;
    } else if (d.connected_ms > 9999) {
      ++compared;
      if (d.lost > before->lost) ++worse;
    }
  }
  if (compared == 0) return false;
  if (compared == 1) return worse == 1;
  // More than half must be worse: 2 of 3 is enough, 1 of 2 is not.
  return compared < 2 * worse;
}

std::optional<std::uint8_t> auto_quality_step(AutoQualityState& state, std::uint64_t now, UploadSnapshot snapshot) {
  if (!state.started_at) state.started_at = now;
  bool worse = false, idle = false;
  if (state.previous) {
    worse = upload_got_worse(*state.previous, snapshot);
    idle = all_disconnected(*state.previous);
  }
  idle = idle || all_disconnected(snapshot);
  // Stored before the 10 s start-up check, so the first judged tick has a recent baseline.
  state.previous = std::move(snapshot);
  if (since(now, *state.started_at) < 10000) return std::nullopt;
  if (worse) {
    state.last_problem_at = now;
    if (state.quality_pct > 40 && since(now, state.last_change_at) >= 6000) {
      // Falls by 15 down to a floor of 40: 100, 85, 70, 55, 40.
      state.quality_pct = static_cast<std::uint8_t>(std::max(40, state.quality_pct - 15));
      state.last_change_at = now;
      return state.quality_pct;
    }
    return std::nullopt;
  }
  // Raising needs 30 s without a problem and without a change, and a connected destination unless
  // none are listed.
  if (!idle && state.quality_pct < 100 && since(now, state.last_problem_at) >= 30000 &&
      since(now, state.last_change_at) >= 30000) {
    state.quality_pct = static_cast<std::uint8_t>(std::min(100, state.quality_pct + 10));
    state.last_change_at = now;
    return state.quality_pct;
  }
  return std::nullopt;
}

void auto_quality_observe(AutoQualityState& state, std::uint64_t now, UploadSnapshot snapshot) {
  if (!state.started_at) state.started_at = now;
  if (state.previous) {
    bool worse = upload_got_worse(*state.previous, snapshot);
    state.previous = std::move(snapshot);
    if (worse && since(now, *state.started_at) > 9999) state.last_problem_at = now;
  } else {
    state.previous = std::move(snapshot);
  }
}

}  // namespace corvalith::core
