/*
 * Ends a show in one of two ways. An end "now" during a waiting stop goes through stop_now; any
 * other end takes the show over, works on its own copy of the session and stores it at the close.
 * Both raise the generation, and the steps and the final store go ahead only while that number is
 * still current. The ending flag keeps a second end out, and a guard clears it if the task goes
 * away early. A delayed stop is started only in the closing state change, together with the stored
 * session it checks against.
 */
#include "show/sequence/show_end.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "base/async/runtime.hpp"
#include "engine/clock.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/show_view.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/markers/markers.hpp"
#include "show/sequence/delayed_stop.hpp"
#include "show/sequence/scene_switch_step.hpp"
#include "show/sequence/show_steps.hpp"
#include "show/sequence/stop_stream_step.hpp"
#include "show/sequence/thank_you_step.hpp"
#include "store/ids.hpp"

namespace corvalith::show {

namespace {

using core::ShowStage;
using engine::EngineError;
using engine::EngineResult;
using engine::ShowState;

// Gives the ending back when its task goes away before the finish.
struct EndGuard {
  const engine::Engine& engine;
  std::uint64_t generation;
  bool armed = true;
  EndGuard(const engine::Engine& e, std::uint64_t g) : engine(e), generation(g) {}
  EndGuard(const EndGuard&) = delete;
  EndGuard& operator=(const EndGuard&) = delete;
  ~EndGuard() {
    if (!armed) return;
    engine.show().with([&](ShowState& s) {
      // A changed generation means a later owner, and a cleared flag means there is nothing to
      // give back.
      if (s.generation != generation || !s.ending) return;
      s.ending = false;
      if (!s.stop_pending && s.stage == ShowStage::Ending) s.stage = ShowStage::Idle;
    });
  }
};

// Expects the caller to have claimed the ending already; `mine` is the generation that claim
// produced.
async::Task<EngineResult<core::ShowSession>> stop_now(engine::EngineRef engine, std::uint64_t mine) {
  const auto& e = *engine;
  EndGuard guard(e, mine);
  auto stopping = stop_stream_step(e);
  auto step = co_await std::move(stopping);
  auto copy = e.show().with([&](ShowState& s) -> std::optional<core::ShowSession> {
    s.ending = false;
    if (s.generation == mine) {
      s.stage = ShowStage::Idle;
      // The outcome takes the place of the waiting row, so the session doesn't end up with two
      // stop rows.
      if (s.session) put_step(s.session->steps, step);
    }
    return s.session;
  });
  guard.armed = false;
  if (copy) {
    engine::show_view(e, copy);
    co_return std::move(*copy);
  }
  // With no session stored there is still a result to return: a fresh one that starts and ends at
  // the same moment.
  const auto at = e.clock().now_unix_ms();
  co_return core::ShowSession{store::new_ulid(), core::SessionPhase::Ended, at, std::nullopt, std::nullopt, at, {}};
}

}  // namespace

async::Task<EngineResult<core::ShowSession>> end_show(engine::EngineRef engine, bool now,
                                                      std::optional<bool> stop_stream) {
  const auto& e = *engine;
  // While a delayed stop waits, "now" only hurries it.
  const auto hurried = e.show().with([&](ShowState& s) -> std::optional<std::uint64_t> {
    // Once the delayed stop has claimed the ending itself, ending is true, so this branch is
    // passed over and the takeover below reports the conflict.
    if (!now || s.stage != ShowStage::Ending || s.ending || !s.stop_pending) return std::nullopt;
    engine::cancel_stop_task(s);
    s.ending = true;
    s.stop_pending = false;
    // The raised number also makes the old delayed task fail its own check, should it wake before
    // its cancellation takes hold.
    return ++s.generation;
  });
  if (hurried) co_return co_await stop_now(engine, *hurried);

  struct TakeOver {
    std::uint64_t generation;
    bool was_starting;
    core::ShowSession session;
  };
  const std::int64_t started = e.clock().now_unix_ms();
  auto taken = e.show().with([&](ShowState& s) -> std::optional<TakeOver> {
    if (s.ending) return std::nullopt;
    engine::cancel_stop_task(s);
    // Read before the stage is overwritten; it decides later which steps are left out.
    const bool was_starting = s.stage == ShowStage::Starting;
    s.countdown.reset();
    s.at_zero_token.reset();
    ++s.generation;
    s.stage = ShowStage::Ending;
    s.ending = true;
    s.stop_pending = false;
    // Without a show, the ending closes a session of its own.
    core::ShowSession session =
        s.session
            ? *s.session
            : core::ShowSession{
                  store::new_ulid(), core::SessionPhase::Live, started, std::nullopt, std::nullopt, std::nullopt, {}};
    return TakeOver{s.generation, was_starting, std::move(session)};
  });
  if (!taken) co_return std::unexpected(EngineError::conflict("The show is already ending."));
  const std::uint64_t mine = taken->generation;
  core::ShowSession session = std::move(taken->session);
  EndGuard guard(e, mine);
  // A copy, so the whole ending follows one set of settings even if they change between steps.
  const auto config = e.studio().show();
  // Asked before each step, because another action can take the show over during any of the waits.
  auto ours = [&] { return e.show().with([&](const ShowState& s) { return s.generation == mine; }); };

  // A show ended while still starting gets no ending scene, thank-you message or marker, and its
  // stop isn't delayed.
  if (!taken->was_starting && config.ending_scene && ours()) {
    auto switching = switch_scene_step(e, "ending_scene", "Ending scene", *config.ending_scene);
    session.steps.push_back(co_await std::move(switching));
  }
  if (!taken->was_starting && config.recap_message && ours()) {
    auto thanking = thank_you_step(e, session, *config.recap_message);
    session.steps.push_back(co_await std::move(thanking));
  }
  if (!taken->was_starting && ours()) {
    auto marking = add_marker(e, "Show ended", core::MomentKind::Manual, std::nullopt, false);
    (void)co_await std::move(marking);  // a marker that failed doesn't hold the ending back
  }

  // "now" outranks the other two: with now true and stop_stream false the stream still stops.
  // Otherwise the argument counts, and the setting only when no argument was given.
  const bool stop_wanted = now || stop_stream.value_or(config.stop_stream);
  bool armed = false;
  if (stop_wanted && ours()) {
    if (!now && config.stop_delay_s != 0 && !taken->was_starting) {
      // Only the row is written here. The task starts further down, since it looks for this row in
      // the stored session and would stand down without it.
      session.steps.push_back({"stop_stream", "Stop streaming", "waiting",
                               "Streaming stops in " + std::to_string(config.stop_delay_s) + " seconds."});
      armed = true;
    } else {
      auto stopping = stop_stream_step(e);
      session.steps.push_back(co_await std::move(stopping));
    }
  }

  session.phase = core::SessionPhase::Ended;
  session.ended_at = e.clock().now_unix_ms();
  session.countdown_ends_at.reset();
  const bool still_ours = e.show().with([&](ShowState& s) {
    s.ending = false;
    // Someone else owns the show by now, so the local session is dropped rather than written over
    // theirs.
    if (s.generation != mine) return false;
    s.went_live = false;
    s.session = session;
    if (armed) {
      // Carries the stream count as it is now; a stream started during the delay changes it and
      // calls the stop off.
      DelayedStop stop{session.id, mine, s.stream_start_seq, config.stop_delay_s};
      auto task = async::spawn_abortable(e.executor(), "delayed stream stop", run_delayed_stop(engine, stop));
      e.tasks().keep(task);
      // The handle is about to be replaced, so a stop still held there is cancelled first.
      cancel_stop_task(s);
      s.stop_task = std::move(task);
      s.stop_pending = true;
    } else {
      // Only this path goes to Idle. With a stop armed the stage stays Ending until the delayed
      // task finishes or is called off.
      s.stop_pending = false;
      s.stage = ShowStage::Idle;
    }
    return true;
  });
  guard.armed = false;
  // The caller gets the session that is stored now, or this ending's own copy if there is none.
  if (!still_ours) {
    auto stored = engine::show_session_snapshot(e);
    co_return stored ? std::move(*stored) : std::move(session);
  }
  engine::show_view(e, session);
  co_return session;
}

}  // namespace corvalith::show
