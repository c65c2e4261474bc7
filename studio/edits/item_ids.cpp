/*
 * Changes a scene's id counter, size and items by id, and adds to or deletes from the document's
 * list of sources. Most scene edits run inside edit_scene_items, which repairs missing or wrongly
 * typed "settings" and "items" on the way; renumber_items and remove_item_and_prune reach into the
 * value directly and create no item list. Removal moves the survivors into a new array, so order
 * is kept, but pointers to elements held from before no longer hold.
 */
#include "studio/edits/item_ids.hpp"

#include <algorithm>
#include <cassert>

#include "studio/document/document_reading.hpp"
#include "studio/document/source_reach.hpp"
#include "studio/edits/item_list.hpp"

namespace corvalith::studio {

namespace {

// Removes the items for which drop returns true. Entries that aren't objects are kept without
// asking drop, so a stray 7 in the list survives any removal.
void keep_items(Value& items, const std::function<bool(const Value&)>& drop) {
  Value kept = Value::array();
  for (auto& item : items) {
    if (!(item.is_object() && drop(item))) kept.push_back(std::move(item));
  }
  items = std::move(kept);
}

}  // namespace

void raise_id_counter(Value& scene, std::int64_t floor) {
  edit_scene_items(scene, [&](Value&, Value& settings) {
    // A missing or non-integer counter counts as 0. With a floor of 7, a counter of 12 stays 12
    // and a missing one becomes 7.
    const auto current = signed_integer(member(settings, "id_counter")).value_or(0);
    settings["id_counter"] = integer_value(std::max(current, floor));
  });
}

void set_id_counter(Value& scene, std::int64_t value) {
  edit_scene_items(scene, [&](Value&, Value& settings) { settings["id_counter"] = integer_value(value); });
}

void set_scene_size(Value& scene, std::uint32_t cx, std::uint32_t cy) {
  edit_scene_items(scene, [&](Value&, Value& settings) {
    settings["cx"] = cx;
    settings["cy"] = cy;
  });
}

void remove_item(Value& scene, std::int64_t id) {
  edit_scene_items(scene, [&](Value& items, Value&) {
    keep_items(items, [&](const Value& item) { return item_has_id(item, id); });
  });
}

void remove_items(Value& scene, const std::vector<std::int64_t>& ids) {
  edit_scene_items(scene, [&](Value& items, Value&) {
    keep_items(items, [&](const Value& item) {
      return std::any_of(ids.begin(), ids.end(), [&](std::int64_t id) { return item_has_id(item, id); });
    });
  });
}

// A source that isn't an object is left alone and the counter doesn't move. With an empty or
// missing list and a counter of 10, no id is used and "id_counter" becomes 9.
void renumber_items(Value& source, std::int64_t& counter) {
  if (!source.is_object()) return;
  Value& settings = source["settings"];
  if (!settings.is_object()) settings = Value::object();
  if (Value* items = member(settings, "items"); items != nullptr && items->is_array()) {
    for (auto& item : *items) {
      if (item.is_null()) item = Value::object();
      if (item.is_object()) item["id"] = integer_value(counter++);  // entries of other kinds are passed over
    }
  }
  settings["id_counter"] = integer_value(counter - 1);
}

void append_source(Value& document, const Value& source) {
  if (Value* sources = sources_of(document)) sources->push_back(source);
}

void append_sources(Value& document, const std::vector<Value>& sources) {
  assert(!sources.empty());
  Value* list = sources_of(document);
  // With NDEBUG the assert is gone, and this check keeps front() from being called on an empty
  // vector.
  if (list == nullptr || sources.empty()) return;
  for (std::size_t k = 1; k < sources.size(); ++k) list->push_back(sources[k]);
  list->push_back(sources.front());
}

void delete_sources_named(Value& document, std::string_view name) {
  Value* sources = sources_of(document);
  if (sources == nullptr) return;
  Value kept = Value::array();
  for (auto& s : *sources) {
    if (name_of(s) != name) kept.push_back(std::move(s));
  }
  *sources = std::move(kept);
}

void remove_item_and_prune(Value& document, std::string_view scene, std::int64_t id) {
  if (Value* sources = sources_of(document)) {
    for (auto& s : *sources) {
      // The search ends at the first source with the name, whether or not it holds the item.
      if (!s.is_object() || name_of(s) != scene) continue;
      if (Value* items = member(s, "settings", "items"); items != nullptr && items->is_array()) {
        keep_items(*items, [&](const Value& item) { return item_has_id(item, id); });
      }
      break;
    }
  }
  // Runs even when no item was removed, so sources that were already unused go too.
  prune_unused_sources(document);
}

}  // namespace corvalith::studio
