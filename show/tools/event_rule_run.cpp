/*
 * Runs one event rule as a detached task. run_event_rule holds a running mark for the life of the
 * coroutine and gives the work to run_rule_steps, which opens the rig, reads the program scene
 * once and branches to the scene or the source run. That first reading is what both branches build
 * on: the scene to return to, or the scene whose source is switched. Errors travel up as results
 * and end in run_event_rule.
 */
#include "show/tools/event_rule_run.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/clock.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::event_rules"};

// Removes the running mark however the run ends, an abort at shut-down included.
struct RunningMark {
  // Its own reference, because the destructor still calls into the engine.
  engine::EngineRef engine;
  std::size_t position;
  RunningMark(engine::EngineRef e, std::size_t p) : engine(std::move(e)), position(p) {}
  // A copy would report the same position as finished twice.
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
  ~RunningMark() { engine->studio().event_rule_finished(position); }
};

async::Task<void> hold_for(const engine::Engine& engine, std::uint32_t seconds) {
  auto& clock = engine.clock();
  // Widened to 64 bits before the multiplication: in 32 bits the product would wrap from 4,294,968
  // seconds on. A hold of 8 s begun at 1,000 ms ends at 9,000 ms.
  auto waiting = clock.sleep_until_steady_ms(clock.steady_ms() + std::int64_t{seconds} * 1000);
  co_await std::move(waiting);
}

async::Task<engine::EngineResult<void>> run_scene_rule(const engine::Engine& engine, const Rig& rig,
                                                       const std::optional<std::string>& before, std::string scene,
                                                       std::uint32_t seconds) {
  // An empty `before` doesn't equal a scene name, so an unknown program scene still gets the
  // switch.
  if (before == scene) co_return engine::EngineResult<void>{};
  auto switching = rig_scene_action(engine, rig, scene);
  if (auto switched = co_await std::move(switching); !switched) co_return std::unexpected(std::move(switched.error()));
  base::log_info(kLog, "a rule put its scene on scene={}", scene);
  auto holding = hold_for(engine, seconds);
  co_await std::move(holding);
  auto reading = rig_current_state(engine, rig);
  auto now = co_await std::move(reading);
  if (!now) co_return std::unexpected(std::move(now.error()));
  // Somebody switched meanwhile: their choice stands.
  if (!before || now->current != scene) co_return engine::EngineResult<void>{};
  // `before` has a value here, as the check above ends the run without one; in that case the
  // rule's scene stays on.
  auto putting_back = rig_scene_action(engine, rig, *before);
  co_return co_await std::move(putting_back);
}

async::Task<engine::EngineResult<void>> run_source_rule(const engine::Engine& engine, const Rig& rig,
                                                        const std::optional<std::string>& program, std::string source,
                                                        std::uint32_t seconds) {
  if (!program) co_return engine::EngineResult<void>{};
  auto asking = rig_source_visible(engine, rig, *program, source);
  auto shown = co_await std::move(asking);
  if (!shown) co_return std::unexpected(std::move(shown.error()));
  // The outer optional is empty when the scene gives no answer for the source; the inner value is
  // true when it already shows. Ending here also keeps the run from later hiding a source it
  // didn't show itself.
  if (!*shown || **shown) co_return engine::EngineResult<void>{};
  auto showing = rig_set_source_visible(engine, rig, *program, source, true);
  if (auto done = co_await std::move(showing); !done) co_return std::unexpected(std::move(done.error()));
  base::log_info(kLog, "a rule showed its source source={} scene={}", source, *program);
  auto holding = hold_for(engine, seconds);
  co_await std::move(holding);
  // Hides in the scene read at the start, even when another scene is on program by now.
  auto hiding = rig_set_source_visible(engine, rig, *program, source, false);
  co_return co_await std::move(hiding);
}

async::Task<engine::EngineResult<void>> run_rule_steps(const engine::Engine& engine, core::EventRule rule) {
  auto opening = rig_require_studio_running(engine);
  auto rig = co_await std::move(opening);
  if (!rig) co_return std::unexpected(std::move(rig.error()));
  auto reading = rig_current_state(engine, *rig);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  // A rule that names both a scene and a source runs only its scene.
  if (rule.scene) {
    auto running = run_scene_rule(engine, *rig, state->current, std::move(*rule.scene), rule.seconds);
    co_return co_await std::move(running);
  }
  if (rule.source) {
    auto running = run_source_rule(engine, *rig, state->current, std::move(*rule.source), rule.seconds);
    co_return co_await std::move(running);
  }
  co_return engine::EngineResult<void>{};
}

}  // namespace

void start_event_rule(engine::EngineRef engine, std::size_t position, core::EventRule rule) {
  // Taken first because the arguments below are evaluated in no fixed order, and one of them moves
  // `engine` away.
  const auto executor = engine->executor();
  async::spawn(executor, "event rule", run_event_rule(std::move(engine), position, std::move(rule)));
}

async::Task<void> run_event_rule(engine::EngineRef engine, std::size_t position, core::EventRule rule) {
  // Declared first so that it is destroyed last, after the steps. It copies the reference, since
  // `*engine` is still used below.
  const RunningMark mark(engine, position);
  auto running = run_rule_steps(*engine, std::move(rule));
  if (auto ran = co_await std::move(running); !ran) {
    base::log_warn(kLog, "a rule didn't run err={}", engine::to_text(ran.error()));
  }
}

}  // namespace corvalith::show
