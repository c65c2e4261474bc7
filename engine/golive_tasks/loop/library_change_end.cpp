#include "engine/golive_tasks/loop/library_change_end.hpp"

#include <utility>

#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/golive_tasks/loop/studio_outputs_sync.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/running_marker.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/held_items.hpp"

namespace corvalith::engine {

async::Task<void> finish_library_change(EngineRef engine, LibraryChangeEnd end) {
  // A collection chosen by the user answers Safe Mode's offer to load one.
  if (end.switched) {
    engine->marker().settle_collection();
    // The holds went with the stage they were on; their keys' releases find nothing.
    (void)take_held_items(engine->held_items());
  }
  if (end.studio_present) {
    // The session's reconcile, or the Studio's own vertical stream, follows what the Studio now shows.
    auto refreshing = refresh_studio_outputs(engine);
    (void)co_await std::move(refreshing);
    if (end.switched) {
      auto reading = refresh_studio_output_info(*engine);
      (void)co_await std::move(reading);
      publish_golive_status(*engine);
    }
  }
  // obs-websocket clients hear of the new collection without waiting for the next sample.
  engine->obsws().wake();
}

}  // namespace corvalith::engine
