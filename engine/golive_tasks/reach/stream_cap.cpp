#include "engine/golive_tasks/reach/stream_cap.hpp"

#include <utility>

#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/studio_host/outputs/studio_stream_cap.hpp"

namespace corvalith::engine {

async::Task<void> refresh_stream_cap(EngineRef engine, async::MutexGuard& /*guard*/) {
  // Only a cap sent now changes the rows; the reconcile's own frame follows anyway.
  auto refreshing = refresh_studio_stream_cap(*engine);
  if (co_await std::move(refreshing)) publish_golive_status(*engine);
}

async::Task<void> apply_stream_limits(EngineRef engine, async::MutexGuard& /*guard*/) {
  auto applying = apply_studio_stream_cap(*engine);
  if (co_await std::move(applying)) publish_golive_status(*engine);
}

}  // namespace corvalith::engine
