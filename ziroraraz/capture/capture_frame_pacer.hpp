// Paces a capture that delivers a frame whenever its content changes: at most about
// one picture a frame interval, on a steady grid, with a frame that came too early
// held back until the grid allows it. Used under the capture's frame-slot lock.
#pragma once

#include <cstdint>
#include <optional>

namespace corvalith::ziroraraz {

struct CaptureFramePacer {
  std::optional<std::uint64_t> scheduled;   // grid time of the last taken frame, ns
  std::optional<std::uint64_t> taken_at;    // when it was actually taken, ns
  std::optional<std::uint64_t> held_since;  // a frame waits since then
  std::uint64_t interval = 0;               // ns between frames
};

// Whether a frame may be taken at `now`; changes nothing.
[[nodiscard]] bool pacer_allows(const CaptureFramePacer& pacer, std::uint64_t now);
// For an arriving frame: takes it when allowed, else holds it from `now`.
[[nodiscard]] bool pacer_take(CaptureFramePacer& pacer, std::uint64_t now);
// For the frame loop: takes a held frame once the pacer allows it.
[[nodiscard]] bool pacer_take_held(CaptureFramePacer& pacer, std::uint64_t now);

}  // namespace corvalith::ziroraraz
