/*
 * Hands one platform call to the PlatformActions owner and passes on its answer.
 */
#include "engine/handoffs/platform_actions.hpp"

#include <utility>

#include "engine/handoffs/handoffs.hpp"

namespace corvalith::engine {

bool spawn_platform_action(EngineRef engine, core::Platform platform, PlatformCall call, std::string label) {
  if (auto owner = engine->handoffs().get<PlatformActions>()) {
    return owner->spawn_platform_action(engine, platform, std::move(call), std::move(label));
  }
  // The label is still whole here: it is moved only on the path that returns.
  handoff_skipped(label);
  return false;
}

}  // namespace corvalith::engine
