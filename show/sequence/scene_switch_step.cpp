/*
 * Runs one scene switch from rig to step row: find the rig unless the caller passed one, ask
 * whether the scene is empty, then switch. Each exit builds its row through the same small helper.
 */
#include "show/sequence/scene_switch_step.hpp"

#include <optional>
#include <utility>

namespace corvalith::show {

namespace {

core::ShowStep step(std::string id, std::string label, const char* status, std::string detail) {
  return {std::move(id), std::move(label), status, std::move(detail)};
}

}  // namespace

async::Task<core::ShowStep> switch_scene_step(const engine::Engine& engine, std::string id, std::string label,
                                              std::string scene, const EngineResult<Rig>* rig) {
  // Kept in the coroutine's frame so that rig can point at it across the waits below. A rig passed
  // in must likewise outlive this task.
  std::optional<EngineResult<Rig>> own;
  if (rig == nullptr) {
    auto finding = rig_require_studio_running(engine);
    own = co_await std::move(finding);
    rig = &*own;
  }
  if (!*rig) co_return step(std::move(id), std::move(label), "failed", engine::to_text(rig->error()));
  const Rig& producer = **rig;
  // Only a definite yes skips the switch; an error, an empty optional and false all go on to it.
  auto checking = rig_scene_is_empty(engine, producer, scene);
  auto empty = co_await std::move(checking);
  // An answer that tells nothing lets the switch go ahead.
  if (empty && *empty == std::optional<bool>(true)) {
    co_return step(std::move(id), std::move(label), "skipped",
                   "\"" + scene + "\" is empty, so the on-air scene stays. Pick another in Show settings.");
  }
  auto switching = rig_scene_action(engine, producer, scene);
  auto switched = co_await std::move(switching);
  if (!switched) co_return step(std::move(id), std::move(label), "failed", engine::to_text(switched.error()));
  co_return step(std::move(id), std::move(label), "done",
                 std::string(rig_name(producer)) + " is on \"" + scene + "\".");
}

}  // namespace corvalith::show
