#include "engine/golive_tasks/library_change_end.hpp"

#include <utility>

#include "engine/golive_tasks/golive_reconcile.hpp"
#include "engine/running_marker.hpp"

namespace corvalith::engine {

async::Task<void> finish_library_change(EngineRef engine, LibraryChangeEnd end) {
  // A collection chosen by the user answers Safe Mode's offer to load one.
  if (end.switched) engine->marker().settle_collection();
  // The reconcile brings the go-live outputs in step and republishes the status.
  if (end.studio_present) {
    auto reconcile = restart_golive_reconcile(engine);
    co_await std::move(reconcile);
  }
}

}  // namespace corvalith::engine
