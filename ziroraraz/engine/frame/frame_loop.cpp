/*
 * Engine frames are run on a fixed time grid until the stop flag is set. The loop sleeps to the
 * deadline, lets next_frame_slot turn the actual wake-up time into a slot and the next deadline,
 * and runs the frame with the slot's time, not the time it woke. Stage timings are rolled after
 * each frame and looked at about every five seconds.
 */
#include "ziroraraz/engine/frame/frame_loop.hpp"

#include <exception>

#include "base/log.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/frame/frame_thread.hpp"
#include "ziroraraz/frame_stages/frame_stages.hpp"

#include <cstdlib>
#include <string_view>

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

bool power_of_two(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

FrameSlot next_frame_slot(std::uint64_t deadline, std::uint64_t period, std::uint64_t now) {
  // Whole periods only: with deadline 500, period 100 and now 720, two are missed, the frame takes
  // time 700 and the next deadline is 800. The period must not be 0.
  const std::uint64_t late = now > deadline ? (now - deadline) / period : 0;
  const std::uint64_t frame_time = deadline + late * period;
  return {frame_time, late, frame_time + period};
}

void run_frame_loop(EngineShared& shared) {
  set_frame_thread_priority();
  auto& clock = *shared.clock;
  // Read once, so the grid keeps this period for as long as the loop runs.
  const auto period = frame_period_ns(shared.state.params.fps, shared.state.params.ntsc);
  std::uint64_t deadline = clock.now_ns() + period;
  std::uint64_t frame_faults = 0;
  const char* env = std::getenv("CORVALITH_FRAME_STAGES");
  const bool report_always = env != nullptr && std::string_view(env) != "0";
  std::uint64_t last_snapshot = clock.now_ns();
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
      // Logs faults 1, 2, 4, 8 and so on, so a fault in each frame doesn't flood the log.
      if (power_of_two(frame_faults)) {
        base::log_error(kTarget, "the engine caught a fault in a frame and carried on why={} faults={}", why,
                        frame_faults);
      }
      // The lock can be taken here because the frame's own guard was released when the exception
      // left it.
      std::lock_guard guard(shared.lock);
      shared.state.faults_total++;
    }
    const auto after = clock.now_ns();
    add_stage_since(after, FrameStage::Tail, clock.now_ns());
    roll_frame_stages();
    if (after >= last_snapshot + 5 * kNanosPerSecond) {
      last_snapshot = after;
      const auto snap = take_stage_snapshot();
      const auto period_ms = static_cast<float>(static_cast<double>(period) / 1e6);
      bool slow = false;
      for (const auto& s : snap.stages) slow = slow || (s.name == "total" && s.p99_ms > period_ms);
      if (report_always || slow) {
        base::log_info(kTarget, "frame stages (mean/p99/max ms) stages={}",
                       format_stage_report(snap.stages, snap.forced_gpu_waits));
      }
    }
    // A loop that is already behind still pauses for a millisecond with the lock free, so other
    // threads get a chance at it.
    if (clock.now_ns() > deadline) clock.sleep_until_ns(clock.now_ns() + kNanosPerMilli);
  }
}

}  // namespace corvalith::ziroraraz
