/*
 * Brings the show's state in line with a stream that started or stopped outside its own sequence.
 * Each entry point changes the state inside one `with` call and takes out a copy of the session,
 * then publishes it after that call has returned. Both stops share one path: without a reason it
 * acts only on a show waiting on its stream, with one it resets whatever is there.
 */
#include "engine/studio_host/outputs/show_stream_notes.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/handoffs/audience_features.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/show_view.hpp"

namespace corvalith::engine {

namespace {

// Points into the session's own steps, so use it before they change. Null when no step matches; no
// `status` accepts any.
core::ShowStep* first_step(core::ShowSession& session, std::string_view id, std::optional<std::string_view> status) {
  auto it = std::find_if(session.steps.begin(), session.steps.end(), [&](const core::ShowStep& s) {
    return s.id == id && (!status || s.status == *status);
  });
  return it == session.steps.end() ? nullptr : &*it;
}

// `reason` none: the plain stream stop. Answers the session to publish.
std::optional<core::ShowSession> reset_on_stop(const Engine& engine, const std::optional<std::string>& reason,
                                               bool& acted) {
  return engine.show().with([&](ShowState& s) -> std::optional<core::ShowSession> {
    if (!reason) {
      const bool waiting = s.stage == core::ShowStage::PreShow || s.stage == core::ShowStage::Countdown;
      // A show in its countdown that never went live doesn't depend on the stream, so its stop
      // changes nothing.
      if (!waiting || !s.went_live || s.ending) return std::nullopt;
    }
    // Tells a reset without a session to publish from no reset at all; both answer nullopt.
    acted = true;
    cancel_stop_task(s);
    // Kept before the reset below clears it, since an ended session needs it.
    const bool stop_was_pending = s.stop_pending;
    s.countdown.reset();
    s.at_zero_token.reset();
    ++s.generation;
    ++s.stream_start_seq;
    s.ending = false;
    s.stop_pending = false;
    s.went_live = false;
    s.stage = core::ShowStage::Idle;
    if (!s.session) return std::nullopt;
    auto& session = *s.session;
    // The session ended earlier, so its end time stays and only a stop still waiting is closed.
    if (session.phase == core::SessionPhase::Ended) {
      if (!stop_was_pending) return std::nullopt;
      if (auto* stop = first_step(session, "stop_stream", "waiting")) {
        stop->status = "done";
        if (reason) stop->detail = *reason;
      }
      return session;
    }
    session.phase = core::SessionPhase::Ended;
    session.ended_at = engine.clock().now_unix_ms();
    session.countdown_ends_at.reset();
    if (auto* countdown = first_step(session, "countdown", "waiting")) {
      countdown->status = "skipped";
      // Without a reason the countdown step keeps the detail it had.
      if (reason) countdown->detail = *reason;
    }
    if (auto* stop = first_step(session, "stop_stream", "waiting")) {
      stop->status = "done";
      stop->detail = reason ? *reason : "The stream stopped.";
    }
    return session;
  });
}

void after_stop(const Engine& engine, const std::optional<std::string>& reason) {
  bool acted = false;
  auto publish = reset_on_stop(engine, reason, acted);
  if (!acted) return;
  if (publish) {
    show_view(engine, std::move(publish));
  } else {
    // No session to show, but the state was reset, so whoever waits on the signal must still wake.
    engine.show().signal().raise();
  }
}

}  // namespace

void note_stream_started(const Engine& engine) {
  auto publish = engine.show().with([](ShowState& s) -> std::optional<core::ShowSession> {
    // Counted for every start, even when no stop was pending and nothing gets published.
    ++s.stream_start_seq;
    cancel_stop_task(s);
    if (!s.stop_pending) return std::nullopt;
    s.stop_pending = false;
    if (s.stage == core::ShowStage::Ending && !s.ending) s.stage = core::ShowStage::Idle;
    if (!s.session) return std::nullopt;
    if (auto* stop = first_step(*s.session, "stop_stream", "waiting")) {
      stop->status = "skipped";
      stop->detail = "A new stream started.";
    }
    return s.session;
  });
  if (publish) show_view(engine, std::move(publish));
  // Needs an engine owned by a shared_ptr, otherwise `shared_from_this` throws.
  wake_viewer_poll(std::const_pointer_cast<Engine>(engine.shared_from_this()));
}

void note_stream_stopped(const Engine& engine) { after_stop(engine, std::nullopt); }

void end_show_on_stream_end(const Engine& engine, const std::string& reason) { after_stop(engine, reason); }

}  // namespace corvalith::engine
