/*
 * Turns changes on plain JSON values into edits of the stage. Each function picks a lookup, by
 * scene, by source name, by item or none at all, and runs its change inside the edit frame, which
 * also does the refresh. Most changes have the same name as the function that wraps them: the
 * inner call passes a Value where the outer takes a Stage, so it selects the overload for values
 * and doesn't call itself. Every call is an edit of its own, with its own refresh, so changes that
 * belong together need one change under one call.
 */
#include "studio/edits/document_operations.hpp"

#include "studio/edits/filter_lists.hpp"
#include "studio/edits/group_placements.hpp"
#include "studio/edits/item_ids.hpp"
#include "studio/edits/item_list.hpp"
#include "studio/edits/placements.hpp"

namespace corvalith::studio {

// The group's name goes through the same check as a scene's, so a name that is neither fails
// before the write borrow and without a refresh.
StageResult<void> fit_group_box(Stage& stage, std::string_view group, float dx, float dy, std::uint32_t width,
                                std::uint32_t height) {
  return edit_scene_source(stage, group, [&](Value& s) { fit_group_box(s, dx, dy, width, height); });
}

StageResult<void> raise_id_counter(Stage& stage, std::string_view scene, std::int64_t floor) {
  return edit_scene_source(stage, scene, [&](Value& s) { raise_id_counter(s, floor); });
}

StageResult<void> set_id_counter(Stage& stage, std::string_view scene, std::int64_t value) {
  return edit_scene_source(stage, scene, [&](Value& s) { set_id_counter(s, value); });
}

StageResult<void> set_scene_size(Stage& stage, std::string_view scene, std::uint32_t cx, std::uint32_t cy) {
  return edit_scene_source(stage, scene, [&](Value& s) { set_scene_size(s, cx, cy); });
}

StageResult<void> remove_item(Stage& stage, std::string_view scene, std::int64_t id) {
  return edit_scene_source(stage, scene, [&](Value& s) { remove_item(s, id); });
}

// All ids go in one edit: removing five items this way raises `revision` by one, where five calls
// of `remove_item` raise it by five.
StageResult<void> remove_items(Stage& stage, std::string_view scene, const std::vector<std::int64_t>& ids) {
  return edit_scene_source(stage, scene, [&](Value& s) { remove_items(s, ids); });
}

// The item is taken by value and moved into the list, so a caller that still needs it must pass a
// copy. If the scene isn't found, the item is simply dropped.
StageResult<void> insert_item_after(Stage& stage, std::string_view scene, Value item, std::int64_t anchor) {
  return edit_scene_source(stage, scene, [&](Value& s) { insert_item_after(s, std::move(item), anchor); });
}

StageResult<void> append_item(Stage& stage, std::string_view scene, Value item) {
  return edit_scene_source(stage, scene, [&](Value& s) { append_item(s, std::move(item)); });
}

// Item and counter are handed over under one write borrow, so the engine is never given a document
// with one of them and not the other.
StageResult<void> append_item_with_counter(Stage& stage, std::string_view scene, Value item, std::int64_t counter) {
  return edit_scene_source(stage, scene, [&](Value& s) { append_item_with_counter(s, std::move(item), counter); });
}

// The caller's counter is passed on by reference, and it stays untouched when the source isn't
// found. There is no scene check in front, so an unknown name is answered after the refresh.
StageResult<void> renumber_items(Stage& stage, std::string_view source, std::int64_t& counter) {
  return edit_named_source(stage, source, [&](Value& s) { renumber_items(s, counter); });
}

// Any named source will do here, a channel member included, since filters aren't tied to scenes.
StageResult<void> append_filters_to_source(Stage& stage, std::string_view source, std::vector<Value> filters) {
  return edit_named_source(stage, source, [&](Value& s) { append_source_filters(s, std::move(filters)); });
}

// The result is dropped here and in the three functions below: when the write borrow is refused,
// the document stays as it was and the caller isn't told.
void delete_sources_named(Stage& stage, std::string_view name) {
  (void)edit_document(stage, [&](Value& d) { delete_sources_named(d, name); });
}

void append_source(Stage& stage, const Value& source) {
  (void)edit_document(stage, [&](Value& d) { append_source(d, source); });
}

void append_sources(Stage& stage, const std::vector<Value>& sources) {
  (void)edit_document(stage, [&](Value& d) { append_sources(d, sources); });
}

// The change gets the whole document because it reaches beyond the scene's own source. Neither the
// scene nor the item is looked up first, so no failure is answered for them.
void remove_item_and_prune(Stage& stage, std::string_view scene, std::int64_t id) {
  (void)edit_document(stage, [&](Value& d) { remove_item_and_prune(d, scene, id); });
}

// In this and the following item edits, `s` is the source that holds the item, which may be a
// group. For item 3 in group "G" shown by scene "S", the change gets "G", while a failure still
// names "S". A false from the change becomes that failure.
StageResult<void> move_item_by_difference(Stage& stage, std::string_view scene, std::int64_t id, float ax, float ay,
                                          float bx, float by) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return move_item_by_difference(s, id, ax, ay, bx, by); });
}

StageResult<void> move_item_by(Stage& stage, std::string_view scene, std::int64_t id, float dx, float dy) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return move_item_by(s, id, dx, dy); });
}

StageResult<void> set_item_scale_unbounded(Stage& stage, std::string_view scene, std::int64_t id, float sx,
                                           float sy) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return set_item_scale_unbounded(s, id, sx, sy); });
}

StageResult<void> replace_item(Stage& stage, std::string_view scene, std::int64_t id, Value item) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return replace_item(s, id, std::move(item)); });
}

StageResult<void> place_item_at(Stage& stage, std::string_view scene, std::int64_t id, float x, float y) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return place_item_at(s, id, x, y); });
}

StageResult<void> append_filters_to_item(Stage& stage, std::string_view scene, std::int64_t id,
                                         std::vector<Value> filters) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return append_item_filters(s, id, std::move(filters)); });
}

// `model` is read while the document is borrowed for writing. It has to be a value of the caller's
// own: a read borrow still held for it would make the write borrow fail.
StageResult<void> copy_item_placement(Stage& stage, std::string_view scene, std::int64_t id, const Value& model) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return copy_item_placement(s, id, model); });
}

StageResult<void> reset_item_placement(Stage& stage, std::string_view scene, std::int64_t id) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return reset_item_placement(s, id); });
}

// The value change takes the id last, unlike its neighbours.
StageResult<void> set_item_key(Stage& stage, std::string_view scene, std::int64_t id, std::string_view key,
                               Value value) {
  return edit_item_in_scene(stage, scene, id, [&](Value& s) { return set_item_key(s, key, std::move(value), id); });
}

}  // namespace corvalith::studio
