/*
 * Sleeps out the delay, then stops the stream in stages: claim the ending, take the locks, commit,
 * stop, record. The show can change during each wait, so the same test runs after the sleep, with
 * the claim and again once the locks are held. The claim sets the ending flag, which makes
 * end_show refuse a second ending meanwhile. A guard returns that claim on an early exit.
 */
#include "show/sequence/delayed_stop.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/clock.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/show_view.hpp"
#include "show/sequence/show_steps.hpp"
#include "show/sequence/stop_stream_step.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::show {

namespace {

using engine::ShowState;

// True while the armed stop still matches the stored show. A newer generation, another stream
// start, a missing or different session, or a stop_stream row no longer "waiting" each makes it
// false.
bool still_wanted(const ShowState& s, const DelayedStop& stop) {
  if (s.generation != stop.generation || s.stream_start_seq != stop.stream_start_seq || !s.stop_pending) return false;
  if (!s.session || s.session->id != stop.run_id || s.session->phase != core::SessionPhase::Ended) return false;
  return std::any_of(s.session->steps.begin(), s.session->steps.end(),
                     [](const core::ShowStep& step) { return step.id == "stop_stream" && step.status == "waiting"; });
}

// While this stop has claimed the ending: gives the claim back when the task
// is called off or ends early.
struct EndingGuard {
  const engine::Engine& engine;
  std::uint64_t generation;
  bool armed = true;
  EndingGuard(const engine::Engine& e, std::uint64_t g) : engine(e), generation(g) {}
  EndingGuard(const EndingGuard&) = delete;
  EndingGuard& operator=(const EndingGuard&) = delete;
  ~EndingGuard() {
    if (armed) release(engine, generation);
  }
  static void release(const engine::Engine& engine, std::uint64_t generation) {
    engine.show().with([&](ShowState& s) {
      // Under another generation the flag belongs to someone else's ending, so it is left alone.
      if (s.generation != generation || !s.ending) return;
      s.ending = false;
      // Before the commit stop_pending is still true, so the stage stays Ending and just the claim
      // is dropped.
      if (!s.stop_pending && s.stage == core::ShowStage::Ending) s.stage = core::ShowStage::Idle;
    });
  }
};

}  // namespace

async::Task<void> run_delayed_stop(engine::EngineRef engine, DelayedStop stop) {
  const auto& e = *engine;
  // Widened to 64 bits before multiplying, so a long delay can't overflow; 30 seconds becomes
  // 30000 ms.
  auto waiting = e.clock().sleep_until_steady_ms(e.clock().steady_ms() + std::int64_t{stop.delay_s} * 1000);
  co_await std::move(waiting);
  if (!e.show().with([&](const ShowState& s) { return still_wanted(s, stop); })) co_return;

  const bool claimed = e.show().with([&](ShowState& s) {
    // Tested in the same with() call that sets the flag, so the claim rests on the state it
    // changes.
    if (!still_wanted(s, stop)) return false;
    s.ending = true;
    return true;
  });
  if (!claimed) co_return;
  EndingGuard guard(e, stop.generation);

  studio::LockChain locks(e.studio_locks());
  co_await locks.take(studio::StudioLock::Outputs);
  co_await locks.take(studio::StudioLock::StreamSwitch);
  const bool committed = e.show().with([&](ShowState& s) {
    if (!still_wanted(s, stop)) return false;
    s.stop_task.reset();  // from here on nothing may call the stop off half-way
    s.stop_pending = false;
    return true;
  });
  if (!committed) co_return;  // the guard gives the ending back

  auto stopping = stop_stream_step_held(e, locks);
  auto step = co_await std::move(stopping);
  auto copy = e.show().with([&](ShowState& s) -> std::optional<core::ShowSession> {
    // The generation decides whether the stage may change; the outcome row depends on the session
    // id alone, so it is recorded as long as that session is stored.
    if (s.generation == stop.generation) {
      s.ending = false;
      if (s.stage == core::ShowStage::Ending) s.stage = core::ShowStage::Idle;
    }
    if (!s.session || s.session->id != stop.run_id) return std::nullopt;
    put_step(s.session->steps, step);
    return s.session;
  });
  guard.armed = false;
  if (copy) engine::show_view(e, std::move(copy));
}

}  // namespace corvalith::show
