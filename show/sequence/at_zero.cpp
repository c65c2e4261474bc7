/*
 * Runs the at-zero steps under a claim. run_at_zero raises the show's generation, stores it as
 * at_zero_token, and then works on its own copy of the session while the steps wait on the Studio,
 * OBS or the chat. Before each step it asks whether generation and token are still its own; if
 * not, it returns the stored session and commits nothing. A failed step only leaves a row saying
 * so, and the final commit still turns the show live.
 */
#include "show/sequence/at_zero.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/show_view.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/markers/markers.hpp"
#include "show/rig/rig.hpp"
#include "show/rig/rig_stream.hpp"
#include "show/sequence/chat_post_step.hpp"
#include "show/sequence/scene_switch_step.hpp"
#include "show/sequence/show_refusals.hpp"
#include "show/sequence/show_steps.hpp"

namespace corvalith::show {

namespace {

using engine::EngineResult;
using engine::ShowState;

// Gives the claim back when the sequence ends without committing, also when
// its caller drops it mid-way.
struct ReleaseGuard {
  const engine::Engine& engine;
  std::uint64_t token;
  // Cleared after the commit, which has given the token back itself.
  bool armed = true;
  ReleaseGuard(const engine::Engine& e, std::uint64_t value) : engine(e), token(value) {}
  // A copy would release the same claim a second time.
  ReleaseGuard(const ReleaseGuard&) = delete;
  ReleaseGuard& operator=(const ReleaseGuard&) = delete;
  ~ReleaseGuard() {
    if (!armed) return;
    engine.show().with([&](ShowState& s) {
      // Compared first, so a claim made by a later sequence is left alone.
      if (s.at_zero_token == token) s.at_zero_token.reset();
    });
  }
};

// Both must match: a changed generation means another operation took the show over, and a missing
// token means the claim is gone.
bool still_current(const engine::Engine& engine, std::uint64_t token) {
  return engine.show().with([&](const ShowState& s) { return s.generation == token && s.at_zero_token == token; });
}

// What a superseded sequence answers: the session stored now, else its own copy.
core::ShowSession stood_down(const engine::Engine& engine, core::ShowSession own) {
  // When a stored session exists, the rows this sequence had gathered are dropped with its own
  // copy.
  auto stored = engine::show_session_snapshot(engine);
  return stored ? std::move(*stored) : std::move(own);
}

// Rows to clear before the steps run, so that rows from an earlier run don't appear twice. Others,
// such as "starting_scene", stay.
bool is_zero_step(const core::ShowStep& s) {
  return s.id == "countdown" || s.id == "live_scene" || s.id.starts_with("zero_");
}

// The parameters are references, so the caller must keep them alive until the task ends.
// run_at_zero does so by awaiting it in its own frame.
async::Task<core::ShowStep> unmute_step(const engine::Engine& engine, const EngineResult<Rig>& rig,
                                        const std::vector<std::string>& mics) {
  if (!rig) co_return core::ShowStep{"zero_unmute", "Mic", "failed", engine::to_text(rig.error())};
  std::vector<std::string> misses;
  for (const auto& mic : mics) {
    auto unmuting = rig_audio_source(engine, *rig, mic, false);
    // A miss doesn't stop the loop: the remaining mics are still unmuted, and the row names all
    // that failed, as in "OBS has no Gone1, Gone2."
    if (!co_await std::move(unmuting)) misses.push_back(mic);
  }
  if (mics.empty()) co_return core::ShowStep{"zero_unmute", "Mic", "skipped", "No mic is picked in the pre-flight."};
  if (misses.empty()) co_return core::ShowStep{"zero_unmute", "Mic", "done", "On."};
  co_return core::ShowStep{"zero_unmute", "Mic", "failed",
                           std::string(rig_name(*rig)) + " has no " + join_texts(misses, ", ") + "."};
}

async::Task<core::ShowStep> stream_step(const engine::Engine& engine, const EngineResult<Rig>& rig) {
  if (!rig) co_return core::ShowStep{"zero_stream", "Go live", "failed", engine::to_text(rig.error())};
  const std::string name(rig_name(*rig));
  auto asking = rig_stream_status(engine, *rig);
  auto live = co_await std::move(asking);
  // A status that can't be read still lets the start be tried.
  if (live && *live) co_return core::ShowStep{"zero_stream", "Go live", "skipped", name + " is streaming already."};
  auto starting = rig_set_streaming(engine, *rig, true);
  auto started = co_await std::move(starting);
  if (!started) co_return core::ShowStep{"zero_stream", "Go live", "failed", engine::to_text(started.error())};
  co_return core::ShowStep{"zero_stream", "Go live", "done", name + " is streaming."};
}

// No status is asked for here, unlike for the stream: with a recording already running on OBS,
// rig_start_recording succeeds without sending a start.
async::Task<core::ShowStep> record_step(const engine::Engine& engine, const EngineResult<Rig>& rig) {
  if (!rig) co_return core::ShowStep{"zero_record", "Recording", "failed", engine::to_text(rig.error())};
  auto starting = rig_start_recording(engine, *rig);
  auto started = co_await std::move(starting);
  if (!started) co_return core::ShowStep{"zero_record", "Recording", "failed", engine::to_text(started.error())};
  co_return core::ShowStep{"zero_record", "Recording", "done", std::string(rig_name(*rig)) + " is recording."};
}

}  // namespace

async::Task<EngineResult<core::ShowSession>> run_at_zero(const engine::Engine& engine, bool allow_pre_show) {
  // The test and the claim share one call on the show state, so two callers can't both be
  // admitted.
  auto claim = engine.show().with([&](ShowState& s) -> std::optional<std::pair<std::uint64_t, core::ShowSession>> {
    const bool admitted =
        s.stage == core::ShowStage::Countdown || (allow_pre_show && s.stage == core::ShowStage::PreShow);
    // A set token means another zero moment is running. Without a session there is nothing to turn
    // live.
    if (!admitted || s.at_zero_token || !s.session) return std::nullopt;
    // The new number also makes work that still holds the old generation stale.
    ++s.generation;
    s.at_zero_token = s.generation;
    s.countdown.reset();
    return std::pair{s.generation, *s.session};
  });
  if (!claim) co_return std::unexpected(no_countdown());
  const std::uint64_t token = claim->first;
  core::ShowSession session = std::move(claim->second);
  // Set up before the first wait, so the early returns below, and a caller that drops the task,
  // all release the claim.
  ReleaseGuard guard{engine, token};

  const auto config = engine.studio().show();
  const auto& zero = config.at_zero;
  std::erase_if(session.steps, is_zero_step);

  auto current = [&] { return still_current(engine, token); };
  if (zero.switch_scene) {
    if (!current()) co_return stood_down(engine, std::move(session));
    if (!session.live_scene) {
      session.steps.push_back({"live_scene", "Live scene", "skipped", "No live scene picked."});
    } else {
      auto switching = switch_scene_step(engine, "live_scene", "Live scene", *session.live_scene);
      session.steps.push_back(co_await std::move(switching));
    }
  }
  if (!current()) co_return stood_down(engine, std::move(session));
  std::optional<EngineResult<Rig>> rig;
  // The rig is looked up once and shared by the three steps. An error is kept and not returned, so
  // each step turns it into its own failed row. The later *rig is valid because those steps run
  // under the same flags.
  if (zero.unmute || zero.start_stream || zero.record) {
    auto finding = rig_require_studio_running(engine);
    rig.emplace(co_await std::move(finding));
  }
  if (zero.unmute) {
    if (!current()) co_return stood_down(engine, std::move(session));
    auto unmuting = unmute_step(engine, *rig, config.mic_sources);
    session.steps.push_back(co_await std::move(unmuting));
  }
  if (zero.start_stream) {
    if (!current()) co_return stood_down(engine, std::move(session));
    auto streaming = stream_step(engine, *rig);
    session.steps.push_back(co_await std::move(streaming));
  }
  if (zero.record) {
    if (!current()) co_return stood_down(engine, std::move(session));
    auto recording = record_step(engine, *rig);
    session.steps.push_back(co_await std::move(recording));
  }
  if (zero.chat) {
    if (!current()) co_return stood_down(engine, std::move(session));
    auto chatting = chat_post_step(engine, "zero_chat", "Chat", *zero.chat);
    session.steps.push_back(co_await std::move(chatting));
  }
  // Losing the claim here only skips the marker; the commit below notices it and stands down.
  if (zero.marker && current()) {
    auto marking = add_marker(engine, "Live", core::MomentKind::Manual, std::nullopt, false);
    (void)co_await std::move(marking);  // a marker that failed doesn't hold the show back
  }

  // Without a "zero_stream" row, when the settings don't ask for a stream, this is false and
  // went_live is left as it was.
  const bool stream_worked = std::any_of(session.steps.begin(), session.steps.end(), [](const core::ShowStep& s) {
    return s.id == "zero_stream" && s.status != "failed";
  });
  session.countdown_ends_at.reset();
  session.phase = core::SessionPhase::Live;
  const bool committed = engine.show().with([&](ShowState& s) {
    // Checked once more inside the same call that writes, because the show may have been taken
    // over during the last wait.
    if (s.generation != token || s.at_zero_token != token) return false;
    s.at_zero_token.reset();
    s.stage = core::ShowStage::Live;
    if (stream_worked) s.went_live = true;
    s.session = session;
    return true;
  });
  if (!committed) co_return stood_down(engine, std::move(session));
  guard.armed = false;
  // Sent only after the commit, so a sequence that stood down publishes no live show.
  engine::show_view(engine, session);
  co_return session;
}

async::Task<EngineResult<core::ShowSession>> skip_countdown(const engine::Engine& engine) {
  // Not a coroutine: it hands the task straight to the caller.
  return run_at_zero(engine, false);
}

async::Task<EngineResult<core::ShowSession>> cut_to_live(const engine::Engine& engine) {
  return run_at_zero(engine, true);
}

}  // namespace corvalith::show
