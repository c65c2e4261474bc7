// Bringing the Studio's outputs back in step after a change that may touch
// them (a stream start, a collection or profile switch): with a go-live session
// the reconcile looks after them, without one the Studio's vertical stream
// follows the main one by itself.
//
//   auto note = co_await refresh_studio_outputs(engine);  // a sentence for the user, or none
#pragma once

#include <optional>
#include <string>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// The caller holds `golive_lock` and passes its guard. Never fails.
[[nodiscard]] async::Task<std::optional<std::string>> sync_studio_outputs(EngineRef engine, async::MutexGuard& guard);

// Takes `golive_lock`, syncs, lets it go.
[[nodiscard]] async::Task<std::optional<std::string>> refresh_studio_outputs(EngineRef engine);

}  // namespace corvalith::engine
