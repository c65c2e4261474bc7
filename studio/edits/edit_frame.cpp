/*
 * Hands the document to the running engine after an edit, then runs the apply pass. Without a
 * running engine, or when a borrow is refused, the hand-over is skipped quietly, but the apply
 * pass still follows.
 */
#include "studio/edits/edit_frame.hpp"

#include "studio/apply/apply_stage.hpp"
#include "studio/bridge/engine_sync.hpp"
#include "studio/bridge/live_overrides.hpp"

namespace corvalith::studio {

void sync_stage_engine(Stage& stage, bool rebuild) {
  auto engine = stage.engine.read();
  if (!engine || !**engine) return;
  auto overrides = stage.overrides.read();
  if (!overrides) return;
  auto document = stage.document.read();
  if (!document) return;
  if ((*overrides)->empty()) {
    sync_engine(*stage.engine_sync, ***engine, **document, rebuild);
    return;
  }
  // The copy is made before the engine's lock is taken, on this thread.
  json::Value copy = **document;
  { auto released = std::move(*document); }
  // The temporary states go onto the copy only, so they never get into the stored document.
  apply_live_overrides(**overrides, copy);
  sync_engine(*stage.engine_sync, ***engine, copy, rebuild);
}

void finish_edit(Stage& stage) {
  // Edits made during a pause aren't counted later either.
  if (stage.sync_paused) return;
  ++stage.revision;
  sync_stage_engine(stage, false);
  apply_stage(stage);
}

void resync_stage(Stage& stage) { sync_stage_engine(stage, true); }

}  // namespace corvalith::studio
