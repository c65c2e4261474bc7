/*
 * Writes an item's box into the document first and then brings the engine up to date by the
 * cheapest route that works. An item held directly by the scene is replaced in the engine alone,
 * with a full push if the engine refuses. An item in a group needs the group refitted before the
 * push, and its description is carried through the group's new placement.
 */
#include "studio/edits/item_transform_edit.hpp"

#include "base/try.hpp"
#include "studio/apply/apply_stage.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/item_geometry.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/item_box_edits.hpp"
#include "studio/edits/item_list.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

// The document to the engine and the apply pass, without a new revision.
void push_without_revision(Stage& stage) {
  sync_stage_engine(stage, false);
  apply_stage(stage);
}

}  // namespace

StageResult<ItemView> apply_item_transform(Stage& stage, std::string_view scene, std::int64_t id, const ItemBox& box) {
  const auto bounds_type = bounds_type_of(box.bounds);
  // Checked before the document is opened for writing, so an unknown bounds word changes nothing.
  if (!bounds_type) return std::unexpected(failure::bounds_word());
  Value changed;
  bool batched = false;
  {
    SyncPause pause(stage);
    // Read from the pause, since sync_paused itself is now true in either case. When a batch was
    // already running, this function leaves the engine and the apply pass alone.
    batched = pause.outer_pause();
    const auto holder = locate_scene_item(stage, scene, id);
    CORVALITH_CHECK_OR_RETURN(find_scene(stage, holder));
    CORVALITH_TRY(auto doc, stage.document.write());
    Value* source = find_source_in(*doc, holder);
    if (source == nullptr) return std::unexpected(failure::no_source(holder));
    auto written = write_item_transform(*source, id, box, *bounds_type);
    if (!written) return std::unexpected(failure::no_item(scene, id));
    // Closing this block ends the pause and lets go of the document's write handle before the
    // steps below read the stage.
    changed = std::move(*written);
  }
  const auto holder = locate_scene_item(stage, scene, id);
  if (holder == scene) {
    if (!batched) {
      std::shared_ptr<ziroraraz::MediaEngine> engine;
      if (auto cell = stage.engine.read(); cell) engine = **cell;
      if (!engine) {
        apply_stage(stage);
      } else if (!engine->set_engine_item_transform(std::string(scene), id, item_transform_of(changed))) {
        push_without_revision(stage);
      }
    }
    return describe_scene_item(stage, changed, true);
  }
  CORVALITH_TRY(const auto items, find_scene(stage, scene));
  std::optional<std::int64_t> group_id;
  for (const auto& item : items) {
    // The group's item in the scene is recognised by its name, which equals the name of the source
    // that holds the member.
    if (name_of(item) == holder) {
      group_id = signed_integer(member(item, "id"));
      break;
    }
  }
  if (group_id) CORVALITH_CHECK_OR_RETURN(refit_group(stage, scene, *group_id));
  if (!batched) push_without_revision(stage);
  CORVALITH_TRY(const auto member_item, scene_item(stage, scene, id));
  auto view = describe_scene_item(stage, member_item, true);
  if (group_id) {
    // The group's item is read again here because the refit may have moved it.
    if (auto group_item = scene_item(stage, scene, *group_id)) carry_frame(view, item_placement(stage, *group_item));
  }
  return view;
}

}  // namespace corvalith::studio
