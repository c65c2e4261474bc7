/*
 * Paces the engine's frames on one thread until a stop is asked for. run_frame_loop sleeps to each
 * deadline, lets next_frame_slot pick the frame's time and the next deadline, and runs the frame;
 * a frame that throws is counted and the loop goes on.
 */
#include "ziroraraz/engine/frame_loop.hpp"

#include <exception>

#include "base/log.hpp"
#include "ziroraraz/engine/engine_frame.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

// Thins the fault log to the 1st, 2nd, 4th, 8th fault and so on, so a fault in every frame can't
// flood it.
bool power_of_two(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

// Skips missed periods whole and stays on the original grid. With deadline 100, period 10 and now
// 135, late is 3, the frame time 130 and the next deadline 140.
FrameSlot next_frame_slot(std::uint64_t deadline, std::uint64_t period, std::uint64_t now) {
  const std::uint64_t late = now > deadline ? (now - deadline) / period : 0;
  const std::uint64_t frame_time = deadline + late * period;
  return {frame_time, late, frame_time + period};
}

void run_frame_loop(EngineShared& shared) {
  auto& clock = *shared.clock;
  const auto period = frame_period_ns(shared.state.params.fps, shared.state.params.ntsc);
  std::uint64_t deadline = clock.now_ns() + period;
  std::uint64_t frame_faults = 0;
  while (!shared.stop_requested.load()) {
    if (clock.now_ns() < deadline) {
      clock.sleep_until_ns(deadline);
      continue;  // look at the stop flag again; a wake may come early
    }
    const auto slot = next_frame_slot(deadline, period, clock.now_ns());
    deadline = slot.next_deadline;
    const auto start = clock.now_ns();
    try {
      run_engine_frame(shared, {slot.frame_time, slot.late_periods, start});
    } catch (...) {
      ++frame_faults;
      std::string why = "a fault";
      try {
        std::rethrow_exception(std::current_exception());
      } catch (const std::exception& e) {
        why = e.what();
      } catch (...) {
      }
      if (power_of_two(frame_faults)) {
        base::log_error(kTarget, "the engine caught a fault in a frame and carried on why={} faults={}", why,
                        frame_faults);
      }
      std::lock_guard guard(shared.lock);
      shared.state.faults_total++;
    }
    // When the frame overran its next deadline the loop would start again at once; this gives
    // other threads a millisecond first.
    if (clock.now_ns() > deadline) clock.sleep_until_ns(clock.now_ns() + kNanosPerMilli);
  }
}

}  // namespace corvalith::ziroraraz
