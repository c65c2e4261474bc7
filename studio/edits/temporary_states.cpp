/*
 * Keeps short-lived filter and visibility states in stage.overrides, beside the document, and puts
 * a remembered box back on an item. Both setters check that their target exists, change one map
 * entry, and call finish_edit once the write handle is gone.
 */
#include "studio/edits/temporary_states.hpp"

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/lookups.hpp"
#include "studio/edits/edit_frame.hpp"
#include "studio/edits/item_box_edits.hpp"

namespace corvalith::studio {

StageResult<void> set_filter_state_override(Stage& stage, std::string_view source, std::string_view filter,
                                            FilterStateMode mode) {
  CORVALITH_TRY(const auto filters, source_filter_list(stage, source));
  const bool found = std::any_of(filters.begin(), filters.end(), [&](const Value& f) { return name_of(f) == filter; });
  if (!found) return std::unexpected(failure::no_filter(source, filter));
  {
    CORVALITH_TRY(auto overrides, stage.overrides.write());
    const std::pair key{std::string(source), std::string(filter)};
    // On stores true and Off stores false, while Clear removes the entry; clearing one that isn't
    // there is harmless.
    if (mode == FilterStateMode::Clear) {
      overrides->filter_states.erase(key);
    } else {
      overrides->filter_states[key] = mode == FilterStateMode::On;
    }
  }
  finish_edit(stage);
  return {};
}

StageResult<void> set_item_visibility_override(Stage& stage, std::string_view scene, std::int64_t id,
                                               std::optional<bool> visible) {
  // Only the lookup's success matters here; the item itself is not needed.
  CORVALITH_CHECK_OR_RETURN(scene_item(stage, scene, id));
  {
    CORVALITH_TRY(auto overrides, stage.overrides.write());
    const std::pair key{std::string(scene), id};
    if (visible) {
      overrides->item_visibility[key] = *visible;
    } else {
      overrides->item_visibility.erase(key);
    }
  }
  finish_edit(stage);
  return {};
}

void refresh_scene_item(Stage& stage, std::string_view scene, std::int64_t id, const ItemBox& box) {
  // The item may have been deleted since the box was remembered, which is no error.
  if (!scene_item(stage, scene, id)) return;
  (void)set_item_box(stage, scene, id, box);
}

}  // namespace corvalith::studio
