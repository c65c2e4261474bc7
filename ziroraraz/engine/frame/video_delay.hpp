// Video delay lines: a delayed source's pictures go to the conversion thread, come
// back as compact copies, wait in the source's line for their time and then reach
// the card like any new picture. Each line keeps within a memory budget; when the
// pictures don't fit, the delay is cut short and the sound follows the shorter one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint32_t kMostVideoDelayMs = 20'000;
inline constexpr std::uint64_t kDelayByteBudget = 536'870'912;  // 512 MiB a line

struct DelaySlot {
  std::uint64_t time_ns = 0;  // when the frame took the picture
  std::uint64_t bytes = 0;
  std::optional<SourcePicture> picture;
};

struct DelayLine {
  std::optional<SourcePicture> current;  // due, waiting to be shown
  std::vector<DelaySlot> slots;          // oldest first
  std::uint64_t delay_ns = 0;
  std::uint64_t bytes_held = 0;
  std::uint64_t byte_budget = kDelayByteBudget;
  bool cut_short = false;
};

// The shortened delay a line keeps while the same delay is asked.
struct DelayOverride {
  bool active = false;
  std::uint32_t asked_ms = 0;
  std::uint32_t kept_ms = 0;
};

// What a source's delay filters ask: the longest delay, and whether sound waits too.
struct DelayAsk {
  std::uint32_t ms = 0;
  bool sound = false;
  friend bool operator==(const DelayAsk&, const DelayAsk&) = default;
};
using DelayAsks = std::map<SourceId, DelayAsk>;

// The slots a new line makes room for: one per frame of the delay, plus 2, at most 1,024.
[[nodiscard]] std::size_t initial_delay_slots(std::uint32_t delay_ms, std::uint32_t fps);
// The delay a line whose pictures take `bytes` each can hold within the budget.
[[nodiscard]] std::uint32_t delay_that_fits(std::uint64_t bytes, std::uint32_t fps);

struct EngineShared;
struct FramePicture {
  SourceId id = 0;
  SourcePicture picture;
  bool parked = false;  // came from parking: already delayed, if it ever was
};

// The frame's delay step, under the engine lock: lines follow `asks`, the sound is
// told its delay, delayed pictures leave `pictures` for the conversion and those
// whose time has come (by `now` + half a period) are appended to it.
void run_video_delays(EngineShared& shared, const DelayAsks& asks, std::vector<FramePicture>& pictures,
                      std::uint64_t now);

}  // namespace corvalith::ziroraraz
