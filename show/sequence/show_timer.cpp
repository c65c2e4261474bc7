/*
 * Counts the show's countdown down in the shared show state and runs the zero moment when nothing
 * is left. Each pass of the task counts under the show lock, publishes a moved end time after
 * letting go of it, then sleeps until the next second or the next show signal.
 */
#include "show/sequence/show_timer.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/async/first_of.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/studio/show_view.hpp"
#include "show/sequence/at_zero.hpp"

namespace corvalith::show {

std::optional<std::int64_t> count_countdown(engine::ShowState& state, std::int64_t now, std::int64_t wall_ms,
                                            bool& reanchored) {
  reanchored = false;
  // A set token means the zero moment has already been claimed, so counting stops and it isn't run
  // twice.
  if (state.stage != core::ShowStage::Countdown || state.at_zero_token || !state.countdown) return std::nullopt;
  auto& countdown = *state.countdown;
  // A steady time before the last tick counts as no time passed, so the countdown never grows.
  const std::int64_t elapsed = std::max<std::int64_t>(0, now - countdown.last_tick);
  const bool held_up = elapsed > kCountdownGapMs;
  const std::int64_t step = held_up ? kCountdownStepMs : elapsed;
  countdown.last_tick = now;
  countdown.remaining = std::max(std::chrono::milliseconds(0), countdown.remaining - std::chrono::milliseconds(step));
  const std::int64_t rest = countdown.remaining.count();
  if (held_up && state.session) {
    // Keeps the sum from overflowing.
    const bool fits = wall_ms <= std::numeric_limits<std::int64_t>::max() - rest;
    state.session->countdown_ends_at = fits ? wall_ms + rest : wall_ms;
    reanchored = true;
  }
  return rest;
}

async::Task<void> run_show_timer(engine::EngineRef engine) {
  auto& clock = engine->clock();
  for (;;) {
    bool reanchored = false;
    std::optional<core::ShowSession> copy;
    const auto left = engine->show().with([&](engine::ShowState& s) {
      auto rest = count_countdown(s, clock.steady_ms(), clock.now_unix_ms(), reanchored);
      if (reanchored) copy = s.session;
      return rest;
    });
    // Published from a copy, outside the lock.
    if (copy) engine::show_view(*engine, std::move(copy));
    if (!left) {
      co_await engine->show().signal().wait();
      continue;
    }
    if (*left == 0) {
      auto zero = skip_countdown(*engine);
      (void)co_await std::move(zero);  // its answer is for a caller; the next pass reads the state
      continue;
    }
    // With 300 ms left it wakes after 300 ms, not after a full second.
    const std::int64_t wake = clock.steady_ms() + std::min(*left, kCountdownStepMs);
    auto waiting = async::first_of(engine->show().signal().wait(), clock.sleep_until_steady_ms(wake));
    (void)co_await std::move(waiting);
  }
}

}  // namespace corvalith::show
