/*
 * Polls for the program in front and switches to the scene listed for it. run_game_scenes_task
 * owns the remembered front program and passes it to each game_scenes_pass, which compares it with
 * the current one, so a switch follows a change of program and not its mere presence. The early
 * returns are ordered: what comes before the pick leaves the remembered program alone, what comes
 * after it has used the change up.
 */
#include "show/tools/game_scenes.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "base/json/members.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "core/moments/game_scene_pick.hpp"
#include "engine/clock.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_desktop_tools.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

namespace {

constexpr base::LogTarget kLog{"corvalith_show::game_scenes"};

std::optional<std::string> front_app_of(const json::Value& answer) {
  const json::Value* front = json::member(answer, "front");
  // A null "front", which stands for nothing in front, gives the same empty result as a missing
  // one.
  if (front == nullptr || !front->is_string()) return std::nullopt;
  return front->get<std::string>();
}

}  // namespace

async::Task<void> game_scenes_pass(const engine::Engine& engine, GameScenesTask& task) {
  const core::ScenesConfig scenes = engine.studio().scenes();
  if (scenes.game_scenes.empty()) {
    // Forgotten so that a program already in front counts as new once the list is filled again.
    task.last_front_app.reset();
    co_return;
  }
  auto opening = rig_studio_if_running(engine);
  auto rig = co_await std::move(opening);
  if (!rig) co_return;
  auto asking = engine::studio_running_apps(engine, false);
  auto apps = co_await std::move(asking);
  if (!apps) co_return;
  // The pick also updates last_front_app. A change is therefore spent even if the switch below is
  // skipped or fails, and isn't tried again while the same program stays in front.
  auto scene = core::pick_game_scene(task.last_front_app, front_app_of(*apps), scenes.game_scenes);
  if (!scene) co_return;

  auto reading = rig_current_state(engine, *rig);
  // A break in progress is not interrupted; an unreadable program scene doesn't stop the switch.
  if (auto state = co_await std::move(reading);
      state && state->current && (*state->current == *scene || state->current == scenes.brb_scene)) {
    co_return;
  }
  auto switching = rig_scene_action(engine, *rig, *scene);
  if (auto switched = co_await std::move(switching); switched) {
    base::log_info(kLog, "game in front: its scene is on scene={}", *scene);
  } else {
    base::log_warn(kLog, "game in front: its scene didn't go on scene={} err={}", *scene,
                   engine::to_text(switched.error()));
  }
}

async::Task<void> run_game_scenes_task(engine::EngineRef engine) {
  GameScenesTask task;
  for (;;) {
    auto& clock = engine->clock();
    // The sleep comes first, so the first look is 1.5 s after the start. Each pass is awaited
    // before the next sleep, so looks don't overlap.
    auto sleeping = clock.sleep_until_steady_ms(clock.steady_ms() + kGameScenesLookMs);
    co_await std::move(sleeping);
    auto passing = game_scenes_pass(*engine, task);
    co_await std::move(passing);
  }
}

void start_game_scenes(const engine::EngineRef& engine) {
  // The loop has no end of its own, so it is spawned abortable and its handle is kept with the
  // engine's tasks.
  engine->tasks().keep(async::spawn_abortable(engine->executor(), "game scenes", run_game_scenes_task(engine)));
}

}  // namespace corvalith::show
