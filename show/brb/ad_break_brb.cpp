/*
 * Turns an ad break into a timed hold of the be-right-back scene: the settings are checked once,
 * then a spawned task switches on, sleeps on the engine's steady clock and switches off under the
 * same reason.
 */
#include "show/brb/ad_break_brb.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/clock.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/brb/set_brb.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::brb"};
constexpr std::int64_t kMsPerSecond = 1000;

}  // namespace

void on_ad_break(engine::EngineRef engine, std::uint32_t seconds) {
  const auto scenes = engine->studio().scenes();
  if (!scenes.brb_on_ads || !scenes.brb_scene) return;
  // Taken first, because the spawn below moves `engine` into the task.
  const auto executor = engine->executor();
  async::spawn(executor, "brb for an ad", brb_for_ad(std::move(engine), seconds));
}

async::Task<void> brb_for_ad(engine::EngineRef engine, std::uint32_t seconds) {
  auto switching = set_brb(*engine, kAdBreakBrb, true, {});
  if (auto on = co_await std::move(switching); !on) {
    base::log_warn(kLog, "couldn't switch to BRB for an ad error={}", engine::to_text(on.error()));
    co_return;
  }
  auto& clock = engine->clock();
  // Widened to 64 bits before multiplying: 30 seconds gives a wake-up 30,000 ms after now.
  auto waiting = clock.sleep_until_steady_ms(clock.steady_ms() + static_cast<std::int64_t>(seconds) * kMsPerSecond);
  co_await std::move(waiting);
  auto back = set_brb(*engine, kAdBreakBrb, false, {});
  if (auto off = co_await std::move(back); !off) {
    base::log_warn(kLog, "couldn't switch back after an ad error={}", engine::to_text(off.error()));
  }
}

}  // namespace corvalith::show
