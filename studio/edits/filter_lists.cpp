/*
 * Changes filter lists directly inside the JSON of a source or a scene. Edits on an item share one
 * path: the item is found by id, its list is copied, a list edit runs on the copy and the result
 * is written back. The edits on a source copy and write back its "filters" in the same way, except
 * for the sidechain rename, which works in place. Nothing here refreshes the stage or checks for
 * name clashes when a filter is added; both are left to the caller.
 */
#include "studio/edits/filter_lists.hpp"

#include <algorithm>
#include <array>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_lookups.hpp"
#include "studio/document/names.hpp"
#include "studio/edits/item_list.hpp"

namespace corvalith::studio {

namespace {

// Gives the callers an array in every case, so they can push into it without checking for a
// missing or malformed list.
Value list_copy(const Value* list) { return list != nullptr && list->is_array() ? *list : Value::array(); }

// Entries that aren't objects are passed over because callers write members into the result. The
// pointer is into the list, so it is good only until the list changes.
Value* first_named_object(Value& list, std::string_view name) {
  for (auto& f : list) {
    if (f.is_object() && name_of(f) == name) return &f;
  }
  return nullptr;
}

// Runs an edit on a copy of the item's own list and hands back the edit's result, or an empty
// optional when no item has the id. The copy is stored whatever the edit returned, so an item that
// had no list ends up with an array, even an empty one.
template <class F>
auto on_item_list(Value& scene, std::int64_t id, F&& edit) {
  using R = decltype(edit(std::declval<Value&>()));
  return edit_scene_items(scene, [&](Value& items, Value&) -> std::optional<R> {
    Value* item = item_by_id(items, id);
    if (item == nullptr) return std::nullopt;
    Value list = list_copy(member(*item, "corvalith_filters"));
    R result = edit(list);
    (*item)["corvalith_filters"] = std::move(list);
    return result;
  });
}

}  // namespace

// Takes the first filter of the name out and puts it back at its new place. A name that isn't
// found leaves the list as it was.
void move_by_name(std::string_view name, FilterMove move, Value& list) {
  if (!list.is_array()) return;
  std::size_t at = list.size();
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (name_of(list[k]) == name) {
      at = k;
      break;
    }
  }
  if (at == list.size()) return;
  Value filter = std::move(list[at]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  // Targets are counted in the list after the erase. With A, B, C and B moved down, "at" is 1, A
  // and C remain, and inserting at 2 gives A, C, B.
  std::size_t to = at;
  switch (move) {
    case FilterMove::Up:
      to = at == 0 ? 0 : at - 1;
      break;
    case FilterMove::Down:
      // The cap keeps the last filter last: for C in A, B, C the sum is 3, but only two entries
      // remain, so it goes back in at 2.
      to = std::min(at + 1, list.size());
      break;
    case FilterMove::Top:
      to = 0;
      break;
    case FilterMove::Bottom:
      to = list.size();
      break;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(filter));
}

// Rebuilds the list from the entries that stay, in their old order, so several filters of one name
// go in a single pass.
bool remove_by_name(std::string_view name, Value& list) {
  if (!list.is_array()) return false;
  Value kept = Value::array();
  bool removed = false;
  for (auto& f : list) {
    if (name_of(f) == name) {
      removed = true;
    } else {
      kept.push_back(std::move(f));
    }
  }
  list = std::move(kept);
  return removed;
}

// The merge is one level deep: a given key replaces the old value whole, nested objects included,
// and keys not given stay. Settings that aren't an object merge nothing but still return true,
// since the filter was found.
bool merge_filter_settings(std::string_view name, const Value& settings, Value& list) {
  if (!list.is_array()) return false;
  Value* filter = first_named_object(list, name);
  if (filter == nullptr) return false;
  Value& target = object_member(*filter, "settings");
  if (settings.is_object()) {
    for (const auto& [key, value] : settings.items()) target[key] = value;
  }
  return true;
}

// The chosen name is added to the in-out list, so a run of copies can't pick the same one: with
// "Blur" taken, two pasted Blurs become "Blur 2" and "Blur 3". The search ends at number 9999.
void fresh_copy_identity(Value& filter, std::vector<std::string>& names) {
  constexpr std::uint64_t kLastNumber = 9999;
  const std::string base(filter.is_object() ? name_of(filter) : std::string_view());
  std::string candidate = base;
  for (std::uint64_t n = 2; std::find(names.begin(), names.end(), candidate) != names.end() && n <= kLastNumber; ++n) {
    candidate = numbered_name(base, n);
  }
  names.push_back(candidate);
  if (!filter.is_object()) return;
  filter["name"] = std::move(candidate);
  filter["uuid"] = new_object_id();
}

void push_source_filter(Value& source, Value filter) {
  if (!source.is_object()) return;
  Value list = list_copy(member(source, "filters"));
  list.push_back(std::move(filter));
  source["filters"] = std::move(list);
}

void append_source_filters(Value& source, std::vector<Value> filters) {
  if (!source.is_object()) return;
  Value list = list_copy(member(source, "filters"));
  for (auto& f : filters) list.push_back(std::move(f));
  source["filters"] = std::move(list);
}

// Whatever isn't known as a sound kind counts as a picture filter, including a filter without a
// kind.
std::vector<Value> picture_filter_copies(const Value& source) {
  std::vector<Value> out;
  const Value* filters = member(source, "filters");
  if (filters == nullptr || !filters->is_array()) return out;
  for (const auto& f : *filters) {
    if (!is_audio_filter_kind(kind_of(f))) out.push_back(with_new_uuid(f));
  }
  return out;
}

void rename_sidechain_source(Value& source, std::string_view old_name, std::string_view new_name) {
  // "none" in any case, with or without blanks around it, means no sidechain. Without this check,
  // renaming a source called "none" would make compressors that listen to nothing listen to it.
  if (base::eq_ignore_ascii_case(base::trim(old_name), "none")) return;
  Value* filters = member(source, "filters");
  if (filters == nullptr || !filters->is_array()) return;
  for (auto& f : *filters) {
    if (kind_of(f) != "compressor_filter") continue;
    Value* settings = member(f, "settings");
    if (settings == nullptr ||
        text_member(*settings, "sidechain_source") != std::optional<std::string_view>(old_name)) {
      continue;
    }
    (*settings)["sidechain_source"] = std::string(new_name);
  }
}

// True says that the item was found; the same holds for the append, replace and move edits below.
bool push_item_filter(Value& scene, std::int64_t id, Value filter) {
  return on_item_list(scene, id,
                      [&](Value& list) {
                        list.push_back(std::move(filter));
                        return true;
                      })
      .has_value();
}

bool append_item_filters(Value& scene, std::int64_t id, std::vector<Value> filters) {
  return on_item_list(scene, id,
                      [&](Value& list) {
                        for (auto& f : filters) list.push_back(std::move(f));
                        return true;
                      })
      .has_value();
}

bool replace_item_filters(Value& scene, std::int64_t id, Value filters) {
  return on_item_list(scene, id,
                      [&](Value& list) {
                        // Anything but an array empties the own list; the item still has one
                        // afterwards.
                        list = filters.is_array() ? std::move(filters) : Value::array();
                        return true;
                      })
      .has_value();
}

// Also true when the item has no filter of that name, as the move itself reports nothing.
bool move_item_filter(Value& scene, std::int64_t id, std::string_view name, FilterMove move) {
  return on_item_list(scene, id,
                      [&](Value& list) {
                        move_by_name(name, move, list);
                        return true;
                      })
      .has_value();
}

// NoFilter comes from the edit, NoItem from the empty optional when the edit never ran.
FilterEditOutcome set_item_filter_enabled(Value& scene, std::int64_t id, std::string_view name, bool enabled) {
  return on_item_list(scene, id,
                      [&](Value& list) {
                        Value* filter = first_named_object(list, name);
                        if (filter == nullptr) return FilterEditOutcome::NoFilter;
                        (*filter)["enabled"] = enabled;
                        return FilterEditOutcome::Applied;
                      })
      .value_or(FilterEditOutcome::NoItem);
}

FilterEditOutcome merge_item_filter_settings(Value& scene, std::int64_t id, std::string_view name,
                                             const Value& settings) {
  return on_item_list(scene, id,
                      [&](Value& list) {
                        return merge_filter_settings(name, settings, list) ? FilterEditOutcome::Applied
                                                                           : FilterEditOutcome::NoFilter;
                      })
      .value_or(FilterEditOutcome::NoItem);
}

FilterEditOutcome remove_item_filter(Value& scene, std::int64_t id, std::string_view name) {
  return on_item_list(scene, id,
                      [&](Value& list) {
                        return remove_by_name(name, list) ? FilterEditOutcome::Applied : FilterEditOutcome::NoFilter;
                      })
      .value_or(FilterEditOutcome::NoItem);
}

bool item_filter_copy_differs(std::string_view source, std::string_view filter, std::string_view kind, bool wanted,
                              const Value& item) {
  if (name_of(item) != source) return false;
  const Value* own = member(item, "corvalith_filters");
  if (own == nullptr || !own->is_array()) return false;
  return std::any_of(own->begin(), own->end(), [&](const Value& f) {
    // A missing "enabled" counts as on, so such a copy differs when off is wanted and matches when
    // on is wanted.
    return name_of(f) == filter && kind_of(f) == kind && bool_member(f, "enabled").value_or(true) != wanted;
  });
}

}  // namespace corvalith::studio
