/*
 * Takes the show from its countdown back to the pre-show in one with() call, then publishes a copy
 * of the session after that call.
 */
#include "show/sequence/countdown_cancel.hpp"

#include <optional>
#include <utility>

#include "engine/engine.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/show_view.hpp"
#include "show/sequence/show_refusals.hpp"

namespace corvalith::show {

engine::EngineResult<core::ShowSession> cancel_countdown(const engine::Engine& engine) {
  auto changed = engine.show().with([](engine::ShowState& s) -> std::optional<core::ShowSession> {
    if (s.stage != core::ShowStage::Countdown || !s.session) return std::nullopt;
    // Work that remembers the earlier generation, such as an ending under way, finds a mismatch
    // and leaves the newer state alone.
    ++s.generation;
    s.stage = core::ShowStage::PreShow;
    s.countdown.reset();
    s.at_zero_token.reset();
    auto& session = *s.session;
    session.phase = core::SessionPhase::Starting;
    session.countdown_ends_at.reset();
    for (auto& step : session.steps) {
      // Just the first countdown row is rewritten; without one, the steps stay as they are.
      if (step.id != "countdown") continue;
      step.status = "skipped";
      step.detail = "Cancelled.";
      break;
    }
    return session;
  });
  if (!changed) return std::unexpected(no_countdown());
  engine::show_view(engine, *changed);
  return std::move(*changed);
}

}  // namespace corvalith::show
