/*
 * Holds back the pictures of delayed sources, frame by frame, and keeps their sound delay in step.
 * A live picture leaves the frame's list for the conversion queue, comes back through a result
 * list with its own lock, waits in its source's slots and rejoins the frame's list when due. The
 * lines and overrides live in the engine state, so the engine lock must be held. A line over its
 * byte budget gives up its oldest pictures and leaves a shorter delay for the next frame's
 * configure.
 */
#include "ziroraraz/engine/frame/video_delay.hpp"

#include <algorithm>
#include <limits>

#include "base/log.hpp"
#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};
constexpr std::uint64_t kNsPerMs = 1'000'000;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Sends only when the value differs from the last one recorded, so calling it each frame doesn't
// flood the pump.
void tell_sound(EngineShared& shared, SourceId id, SourceEntry& entry, std::optional<std::uint32_t> ms) {
  if (entry.sound_delay_ms == ms) return;
  entry.sound_delay_ms = ms;
  if (shared.sound_pump_commands) (void)shared.sound_pump_commands->send(pump_command::SetDelay{id, ms});
}

// Lines follow what is asked; an override holds while the same delay is asked.
void configure(EngineShared& shared, const DelayAsks& asks) {
  const auto fps = std::max<std::uint32_t>(shared.state.params.fps, 1);
  for (auto& [id, entry] : shared.state.sources) {
    const auto ask = asks.find(id);
    if (ask == asks.end()) {
      // Dropping the line drops its held pictures; results still being converted find no line
      // later and are discarded.
      entry.delay_line.reset();
      entry.delay_override.active = false;
      tell_sound(shared, id, entry, std::nullopt);
      continue;
    }
    auto& over = entry.delay_override;
    std::uint32_t effective = ask->second.ms;
    // The override is tied to the delay that was asked when it was made, so asking for another
    // delay ends it and gives the full delay a new try.
    if (over.active && over.asked_ms == ask->second.ms) {
      effective = over.kept_ms;
    } else {
      over.active = false;
    }
    const std::uint32_t capped = std::min(effective, kMostVideoDelayMs);
    if (!entry.delay_line) {
      entry.delay_line.emplace();
      entry.delay_line->delay_ns = capped * kNsPerMs;
      entry.delay_line->slots.reserve(initial_delay_slots(capped, fps));
    } else if (entry.delay_line->delay_ns / kNsPerMs != capped) {
      // Held pictures stay and are measured against the new delay. Clearing `cut_short` lets a
      // later overflow work out a new override.
      entry.delay_line->delay_ns = capped * kNsPerMs;
      entry.delay_line->cut_short = false;
    }
    // The sound gets the uncapped value: for 25,000 ms asked, pictures wait 20,000 ms while the
    // pump is told 25,000.
    tell_sound(shared, id, entry, ask->second.sound ? std::optional<std::uint32_t>(effective) : std::nullopt);
  }
}

void send_pictures(EngineState& state, const DelayAsks& asks, std::vector<FramePicture>& pictures,
                   std::uint64_t now) {
  for (std::size_t i = 0; i < pictures.size();) {
    if (pictures[i].parked || !asks.contains(pictures[i].id)) {
      ++i;
      continue;
    }
    FramePicture taken = std::move(pictures[i]);
    // The last picture fills the gap and `i` stays put, so the moved one is examined next. The
    // list's order is not kept.
    if (i + 1 != pictures.size()) pictures[i] = std::move(pictures.back());
    pictures.pop_back();
    if (!state.delay_converter) state.delay_converter = start_delay_conversion();
    // Doesn't wait for room: a full queue costs this picture, not the frame's time.
    const auto sent = state.delay_converter->jobs.try_send(DelayJob{taken.id, now, std::move(taken.picture)});
    if (sent != ChannelStatus::Ok) {
      base::log_debug(kTarget, "a delayed picture was dropped: the conversion is behind source={}", taken.id);
    }
  }
}

void take_results(EngineState& state, const DelayAsks& asks) {
  if (!state.delay_converter) return;
  std::vector<DelayResult> results;
  {
    std::lock_guard guard(state.delay_converter->results->lock);
    // Swapping keeps the lock short, so the conversion isn't held up while the results are sorted
    // into lines.
    results.swap(state.delay_converter->results->list);
  }
  const auto fps = state.params.fps;
  for (auto& r : results) {
    auto it = state.sources.find(r.source);
    if (it == state.sources.end() || !it->second.delay_line) continue;
    auto& entry = it->second;
    auto& line = *entry.delay_line;
    const bool was_short = line.cut_short;
    line.bytes_held += r.bytes;
    line.slots.push_back({r.time_ns, r.bytes, std::move(r.picture)});
    // A single picture above the budget is still kept: the line never empties itself.
    while (line.slots.size() >= 2 && line.bytes_held > line.byte_budget) {
      DelaySlot oldest = std::move(line.slots.front());
      line.slots.erase(line.slots.begin());
      if (oldest.picture) {
        line.bytes_held -= oldest.bytes;
        // The evicted picture is shown this frame; if several are evicted, the newest of them
        // wins.
        line.current = std::move(oldest.picture);
        line.cut_short = true;
      }
    }
    // Only the first overflow sets an override; it takes effect at the next frame's configure,
    // which has already run for this one.
    if (!was_short && line.cut_short) {
      const auto ask = asks.find(r.source);
      const std::uint32_t asked =
          ask != asks.end() ? ask->second.ms : static_cast<std::uint32_t>(line.delay_ns / kNsPerMs);
      const std::uint32_t kept = delay_that_fits(r.bytes, fps);
      // At least 1 ms, even when the pictures are so large that delay_that_fits gives 0.
      entry.delay_override = {true, asked, std::max<std::uint32_t>(kept, 1)};
      base::log_warn(kTarget,
                     "a video delay holds too much picture: its delay is cut short to stay in memory; the sound keeps "
                     "the same shorter delay source={} asked_ms={} kept_ms={}",
                     r.source, asked, kept);
    }
  }
}

void release_due(EngineState& state, std::vector<FramePicture>& pictures, std::uint64_t now) {
  // Half a period absorbs rounding. At 30 fps three periods are 99,999,999 ns, so a 100 ms delay
  // would otherwise slip to the fourth frame.
  const auto due = saturating_add(now, frame_period_ns(state.params.fps, state.params.ntsc) / 2);
  for (auto& [id, entry] : state.sources) {
    if (!entry.delay_line) continue;
    auto& line = *entry.delay_line;
    std::optional<SourcePicture> shown = std::move(line.current);
    // Moving out of an optional leaves it engaged, so it has to be cleared or an emptied picture
    // would be shown next frame.
    line.current.reset();
    std::size_t taken = 0;
    // Slots are oldest first, so the loop stops at the first one not yet due. When several are
    // due, only the newest is shown.
    while (taken < line.slots.size() && saturating_add(line.slots[taken].time_ns, line.delay_ns) <= due) {
      auto& slot = line.slots[taken++];
      line.bytes_held -= slot.bytes;
      if (slot.picture) shown = std::move(slot.picture);
    }
    line.slots.erase(line.slots.begin(), line.slots.begin() + static_cast<std::ptrdiff_t>(taken));
    if (shown) pictures.push_back({id, std::move(*shown), false});
  }
}

}  // namespace

std::size_t initial_delay_slots(std::uint32_t delay_ms, std::uint32_t fps) {
  const std::uint64_t rate = std::max<std::uint32_t>(fps, 1);
  // Rounds up to whole frames: 50 ms at 30 fps is 1.5 frames, counted as 2, so 4 slots.
  const std::uint64_t frames = (std::uint64_t{delay_ms} * rate + 999) / 1000;
  return static_cast<std::size_t>(std::min<std::uint64_t>(frames + 2, 1024));
}

std::uint32_t delay_that_fits(std::uint64_t bytes, std::uint32_t fps) {
  if (fps == 0 || bytes == 0) return kMostVideoDelayMs;
  // Keeps room for three pictures beyond the delay; testing against a third first keeps 3 * bytes
  // from overflowing. For 3,110,400 bytes at 60 fps, 169 frames remain, which is 2,816 ms.
  const std::uint64_t reserve = bytes > kDelayByteBudget / 3 ? kDelayByteBudget : 3 * bytes;
  const std::uint64_t frames = (kDelayByteBudget - reserve) / bytes;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(frames * 1000 / fps, kMostVideoDelayMs));
}

void run_video_delays(EngineShared& shared, const DelayAsks& asks, std::vector<FramePicture>& pictures,
                      std::uint64_t now) {
  // The order matters: lines must exist before results arrive, and results are taken before the
  // release so a due one shows in this frame. Released pictures are appended last, or
  // send_pictures would delay them again.
  configure(shared, asks);
  auto& state = shared.state;
  if (!asks.empty()) send_pictures(state, asks, pictures, now);
  take_results(state, asks);
  release_due(state, pictures, now);
}

}  // namespace corvalith::ziroraraz
