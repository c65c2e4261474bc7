/*
 * Chooses between two paths under `golive_lock`: an active session goes to the reconcile and
 * yields no note, otherwise the vertical stream's own sync supplies the answer.
 * `refresh_studio_outputs` serves callers that don't hold the lock yet.
 */
#include "engine/golive_tasks/loop/studio_outputs_sync.hpp"

#include <utility>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/studio_host/outputs/studio_vertical_stream.hpp"

namespace corvalith::engine {

async::Task<std::optional<std::string>> sync_studio_outputs(EngineRef engine, async::MutexGuard& guard) {
  if (golive_session_active(engine->golive())) {
    auto reconciling = golive_reconcile(engine, guard);
    co_await std::move(reconciling);
    co_return std::nullopt;
  }
  auto syncing = sync_vertical_stream(*engine);
  co_return co_await std::move(syncing);
}

async::Task<std::optional<std::string>> refresh_studio_outputs(EngineRef engine) {
  // The guard stays in this coroutine's frame until the sync has finished, because the sync
  // borrows it by reference.
  auto guard = co_await engine->golive().golive_lock.lock();
  auto syncing = sync_studio_outputs(engine, guard);
  co_return co_await std::move(syncing);
}

}  // namespace corvalith::engine
