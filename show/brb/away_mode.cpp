/*
 * Runs a once-a-second loop that turns microphone levels into BRB switches. The loop's coroutine
 * owns one AwayState and lends it to check_away, which first drops stale runs, then reads the
 * meters and the program scene, then counts towards BRB on or off. The switch itself goes through
 * set_brb, with `our_brb` remembering whose scene is showing.
 */
#include "show/brb/away_mode.hpp"

#include <utility>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "core/show/mic_levels.hpp"
#include "engine/clock.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "show/brb/set_brb.hpp"
#include "show/markers/markers.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::away"};
constexpr std::int64_t kMsPerMinute = 60'000;

void forget_quiet(AwayState& state) {
  state.quiet_since_ms.reset();
  state.talk_seconds = 0;
}

}  // namespace

async::Task<engine::EngineResult<void>> set_brb_with_show_mics(const engine::Engine& engine, bool on) {
  auto mics = engine.studio().show().mic_sources;
  // Sparing works both ways: a show microphone on the mute list is neither muted by the on nor
  // unmuted by the off.
  auto switching = set_brb(engine, kAwayBrb, on, std::move(mics));
  auto switched = co_await std::move(switching);
  if (!switched) co_return std::unexpected(std::move(switched.error()));
  co_return engine::EngineResult<void>{};
}

async::Task<void> check_away(engine::EngineRef engine, AwayState& state) {
  const std::int64_t now = engine->clock().steady_ms();
  // A gap of exactly 5000 ms still counts as continuous; 6000 ms drops the run. `our_brb` survives
  // a gap, so a BRB of ours can still come off.
  if (now - state.last_tick_ms > kAwayGapMs) forget_quiet(state);
  state.last_tick_ms = now;

  const auto scenes = engine->studio().scenes();
  if (!live_stream_started_at(*engine) || scenes.away_minutes == 0 || !scenes.brb_scene) {
    forget_quiet(state);
    // Only the claim is dropped here. No switch is made, so a BRB scene that is showing stays on.
    state.our_brb = false;
    co_return;
  }
  // Whatever can't be read leaves the state as it was, unlogged.
  auto obtaining = rig_studio_if_running(*engine);
  auto rig = co_await std::move(obtaining);
  if (!rig) co_return;
  const std::vector<std::string> mics = engine->studio().show().mic_sources;
  // Without a show microphone there is nothing to call quiet, so BRB can't go on.
  if (mics.empty()) co_return;
  auto sampling = engine::run_studio_command(*engine, studio::command::SampleLevels{.sources = mics});
  auto levels = co_await std::move(sampling);
  if (!levels) co_return;
  auto reading = rig_current_state(*engine, *rig);
  auto program = co_await std::move(reading);
  const bool on_brb = program && program->current == scenes.brb_scene;
  const bool talking = core::mic_is_talking(*levels, mics);

  if (state.our_brb && on_brb) {
    if (!talking) {
      state.talk_seconds = 0;
      if (!state.quiet_since_ms) state.quiet_since_ms = now;
      co_return;
    }
    state.quiet_since_ms.reset();
    // The count needs unbroken talk: talking, quiet, talking, talking counts 1, 0, 1, 2, and only
    // the last check goes on to the switch.
    if (++state.talk_seconds < kAwayTalkChecks) co_return;
    state.our_brb = false;
    base::log_info(kLog, "away: talking again, BRB off");
    auto switching = set_brb_with_show_mics(*engine, false);
    if (auto off = co_await std::move(switching); !off) {
      base::log_warn(kLog, "away: BRB couldn't come off err={}", engine::to_text(off.error()));
    }
    co_return;
  }
  // Someone else took our BRB scene off: the quiet run goes on from here.
  state.our_brb = false;
  if (talking) {
    state.quiet_since_ms.reset();
    ++state.talk_seconds;
    co_return;
  }
  state.talk_seconds = 0;
  if (!state.quiet_since_ms) state.quiet_since_ms = now;
  // With one away minute, a run begun at 1,000 ms is due at 61,000 ms. Under someone else's BRB
  // the run keeps its start time, but nothing is switched.
  if (on_brb || now - *state.quiet_since_ms < static_cast<std::int64_t>(scenes.away_minutes) * kMsPerMinute) co_return;
  // Claimed before the switch. If that fails, the next check finds our claim without the scene,
  // drops it, and a whole new quiet run must pass before another try.
  state.our_brb = true;
  state.quiet_since_ms.reset();
  base::log_info(kLog, "away: quiet a while, BRB on minutes={}", scenes.away_minutes);
  auto switching = set_brb_with_show_mics(*engine, true);
  if (auto on = co_await std::move(switching); !on) {
    base::log_warn(kLog, "away: BRB couldn't go on err={}", engine::to_text(on.error()));
  }
}

async::Task<void> run_away_mode(engine::EngineRef engine) {
  // Lives in this coroutine's frame, so the reference check_away holds stays valid across its
  // awaits.
  AwayState state{.last_tick_ms = engine->clock().steady_ms()};
  for (;;) {
    auto& clock = engine->clock();
    auto sleeping = clock.sleep_until_steady_ms(clock.steady_ms() + kAwayCheckMs);
    co_await std::move(sleeping);
    // Awaited before the next sleep, so two checks never share the state at once.
    auto checking = check_away(engine, state);
    co_await std::move(checking);
  }
}

void start_away_mode(const engine::EngineRef& engine) {
  // The loop has no exit of its own, hence the abortable spawn whose handle the engine's tasks
  // keep.
  engine->tasks().keep(async::spawn_abortable(engine->executor(), "away mode", run_away_mode(engine)));
}

}  // namespace corvalith::show
