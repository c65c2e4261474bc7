/*
 * Changes the filters of a source or of one scene item. An item may have a list of its own under
 * "corvalith_filters"; otherwise its filters are those of the source it shows, so most edits first
 * ask `filter_owner` which list is meant. Those questions borrow the document for reading and must
 * be finished before the edit takes its write borrow. Pasting and copying also give filters new
 * identities, and copied compressors have their sidechain source checked against this collection.
 */
#include "studio/edits/filter_edits.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "studio/document/copy_walks.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/kind_lookups.hpp"
#include "studio/document/names.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/filter_views.hpp"
#include "studio/edits/item_list.hpp"

namespace corvalith::studio {

namespace {

// What the change found, carried out of the write borrow as a plain value. The messages are made
// from it afterwards, so the refresh has run by then for every outcome.
enum class ListOutcome { Done, NoContainer, NoItem, NoSource, NothingFound };

// A missing or malformed list reads as an empty array, so the edits that write the copy back also
// put a proper array in its place.
Value list_copy(const Value* list) { return list != nullptr && list->is_array() ? *list : Value::array(); }

// The shared frame of the edits that change one list: the own list of the item, or
// the owner's "filters"; the list is written back even when the edit found nothing.
template <class Edit>
StageResult<void> edit_chosen_list(Stage& stage, const SourceTarget& target, std::string_view filter, Edit edit) {
  // The label is the name of the source the target shows and serves only the "no filter" message.
  // The owner may be the item, so the two are looked up separately.
  CORVALITH_TRY(const auto label, target_source_name(stage, target));
  CORVALITH_TRY(const auto owner, filter_owner(stage, target, std::nullopt, filter));
  std::string container;
  if (owner.own_list) {
    // The item may sit in a group within the scene, so the source to change is the one that holds
    // it. Checking it here lets a wrong name fail before anything is written.
    container = locate_scene_item(stage, target.name, *target.item);
    CORVALITH_CHECK_OR_RETURN(find_scene(stage, container));
  }
  CORVALITH_TRY(const auto outcome, edit_document(stage, [&](Value& document) {
                  if (owner.own_list) {
                    Value* holder = find_source_in(document, container);
                    if (holder == nullptr) return ListOutcome::NoContainer;
                    return edit_scene_items(*holder, [&](Value& items, Value&) {
                      Value* item = item_by_id(items, *target.item);
                      if (item == nullptr) return ListOutcome::NoItem;
                      Value list = list_copy(member(*item, "corvalith_filters"));
                      const bool found = edit(list);
                      (*item)["corvalith_filters"] = std::move(list);
                      return found ? ListOutcome::Done : ListOutcome::NothingFound;
                    });
                  }
                  Value* source = find_source_in(document, owner.source);
                  if (source == nullptr || !source->is_object()) return ListOutcome::NoSource;
                  // With no filter of that name, a source that had no "filters" still ends up with
                  // an empty array.
                  Value list = list_copy(member(*source, "filters"));
                  const bool found = edit(list);
                  (*source)["filters"] = std::move(list);
                  return found ? ListOutcome::Done : ListOutcome::NothingFound;
                }));
  switch (outcome) {
    case ListOutcome::Done: return {};
    case ListOutcome::NoContainer: return std::unexpected(failure::no_source(container));
    case ListOutcome::NoItem: return std::unexpected(failure::no_item(target.name, *target.item));
    case ListOutcome::NoSource: return std::unexpected(failure::no_source(owner.source));
    case ListOutcome::NothingFound: return std::unexpected(failure::no_filter(label, filter));
  }
  return {};
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

StageResult<void> set_filter_settings(Stage& stage, const SourceTarget& target, std::string_view filter,
                                      const Value& settings) {
  if (!settings.is_object()) return std::unexpected(failure::settings_not_object());
  return edit_chosen_list(stage, target, filter,
                          [&](Value& list) { return merge_filter_settings(filter, settings, list); });
}

StageResult<void> remove_filter(Stage& stage, const SourceTarget& target, std::string_view filter) {
  return edit_chosen_list(stage, target, filter, [&](Value& list) { return remove_by_name(filter, list); });
}

// The first filter of that name is set and the search stops. One that already has the wanted state
// still counts as found.
StageResult<void> set_filter_enabled(Stage& stage, const SourceTarget& target, std::string_view filter, bool enabled) {
  return edit_chosen_list(stage, target, filter, [&](Value& list) {
    for (auto& f : list) {
      if (f.is_object() && name_of(f) == filter) {
        f["enabled"] = enabled;
        return true;
      }
    }
    return false;
  });
}

// Switches the filter on the source, then brings the copies in items' own lists into line. These
// are two edits, so `revision` rises by two when a copy differs and by one when none does; if the
// second edit fails, the first one stays.
StageResult<void> set_source_filter_enabled(Stage& stage, std::string_view source, std::string_view filter,
                                            bool enabled) {
  CORVALITH_TRY(const auto filters, source_filter_list(stage, source));
  std::optional<std::string> kind;
  for (const auto& f : filters) {
    // The kind is noted because an item's list may have a filter of the same name but another
    // kind, which has to be left alone.
    if (name_of(f) == filter) {
      kind = std::string(kind_of(f));
      break;
    }
  }
  CORVALITH_CHECK_OR_RETURN(set_filter_enabled(stage, SourceTarget::source(std::string(source)), filter, enabled));
  if (!kind) return {};
  const auto differs = [&](const Value& item) { return item_filter_copy_differs(source, filter, *kind, enabled, item); };
  bool any = false;
  {
    // A look through all items under a read borrow decides whether the second edit is needed at
    // all. The borrow ends with this block, as it would conflict with the write borrow below.
    CORVALITH_TRY(auto doc, stage.document.read());
    if (const Value* sources = sources_of(*doc)) {
      for (const auto& s : *sources) {
        const Value* items = items_of(s);
        if (items != nullptr && std::any_of(items->begin(), items->end(), differs)) any = true;
      }
    }
  }
  if (!any) return {};
  return edit_document(stage, [&](Value& document) {
    Value* sources = sources_of(document);
    if (sources == nullptr) return;
    for (auto& s : *sources) {
      Value* items = member(s, "settings", "items");
      if (items == nullptr || !items->is_array()) continue;
      for (auto& item : *items) {
        if (!differs(item)) continue;
        for (auto& f : item["corvalith_filters"]) {
          if (f.is_object() && name_of(f) == filter && kind_of(f) == *kind) f["enabled"] = enabled;
        }
      }
    }
  });
}

// The item path needs no lookup of the holder here, since `edit_item_in_scene` does that itself. A
// move that leaves the order as it was is still an edit with a refresh.
StageResult<void> reorder_filter(Stage& stage, const SourceTarget& target, std::string_view filter, FilterMove move) {
  CORVALITH_TRY(const auto owner, filter_owner(stage, target, std::nullopt, filter));
  if (owner.own_list) {
    return edit_item_in_scene(stage, target.name, *target.item,
                              [&](Value& holder) { return move_item_filter(holder, *target.item, filter, move); });
  }
  return edit_named_source(stage, owner.source, [&](Value& source) {
    Value list = list_copy(member(source, "filters"));
    move_by_name(filter, move, list);
    if (source.is_object()) source["filters"] = std::move(list);
  });
}

// Going to an own list starts it with copies of the source's picture filters, so the item starts
// from what the source has. Going back erases the list along with any changes made in it. Asking
// for the scope the item already has makes no edit.
StageResult<ItemView> set_item_filter_scope(Stage& stage, std::string_view scene, std::int64_t id, bool own) {
  CORVALITH_TRY(const auto item, scene_item(stage, scene, id));
  CORVALITH_TRY(const auto source, find_source(stage, name_of(item)));
  const Value* list = member(item, "corvalith_filters");
  const bool has_own = list != nullptr && list->is_array();
  if (own != has_own) {
    Value copies = Value::array();
    for (auto& f : picture_filter_copies(source)) copies.push_back(std::move(f));
    CORVALITH_CHECK_OR_RETURN(edit_item_in_scene(stage, scene, id, [&](Value& holder) {
      return edit_scene_items(holder, [&](Value& items, Value&) {
        Value* found = item_by_id(items, id);
        if (found == nullptr) return false;
        if (own) {
          (*found)["corvalith_filters"] = std::move(copies);
        } else {
          found->erase("corvalith_filters");
        }
        return true;
      });
    }));
  }
  // Read again, because `item` was taken before the edit and may still show the old scope.
  CORVALITH_TRY(const auto now, scene_item(stage, scene, id));
  return describe_scene_item(stage, now, true);
}

// The name must be free among the filters the target shows and, when the filter goes to the
// source, also among the names `filter_names_in_use` gives for it. All checks come before the
// write borrow, so a taken name changes nothing.
StageResult<void> add_filter(Stage& stage, const SourceTarget& target, std::string_view kind, std::string_view name,
                             const Value& settings) {
  CORVALITH_CHECK_OR_RETURN(check_name(name));
  CORVALITH_TRY(const auto label, target_source_name(stage, target));
  CORVALITH_TRY(const auto owner, filter_owner(stage, target, kind, std::nullopt));
  if (!owner.own_list) {
    CORVALITH_TRY(const auto names, filter_names_in_use(stage, owner.source, is_audio_filter_kind(kind)));
    if (contains(names, name)) return std::unexpected(failure::filter_taken(label, name));
  }
  CORVALITH_TRY(const auto shown, list_filters(stage, target));
  if (std::any_of(shown.begin(), shown.end(), [&](const FilterListEntry& e) { return e.name == name; })) {
    return std::unexpected(failure::filter_taken(label, name));
  }
  // Later layers win: the kind's defaults, then "outside" for the shadow, then the caller's
  // settings. A shadow added with {"outside":false} therefore ends up with false.
  Value effective = settings_over_defaults(stage.kinds(), kind, Value::object());
  if (kind == "corvalith_shadow") effective["outside"] = true;
  if (settings.is_object()) {
    for (const auto& [key, value] : settings.items()) effective[key] = value;
  }
  Value filter = Value::object();
  filter["id"] = std::string(kind);
  filter["versioned_id"] = std::string(kind);
  filter["name"] = std::string(name);
  filter["uuid"] = new_object_id();
  filter["enabled"] = true;
  filter["settings"] = std::move(effective);
  if (owner.own_list) {
    const auto holder = locate_scene_item(stage, target.name, *target.item);
    CORVALITH_CHECK_OR_RETURN(find_scene(stage, holder));
    return edit_named_source(stage, holder, [&](Value& h) -> StageResult<void> {
      if (!push_item_filter(h, *target.item, std::move(filter))) {
        return std::unexpected(failure::no_item(target.name, *target.item));
      }
      return {};
    });
  }
  return edit_named_source(stage, owner.source, [&](Value& source) { push_source_filter(source, std::move(filter)); });
}

// Names shown by the target and names in use on the source form one pool that the pasted filters
// must avoid: "Warm" pasted where a "Warm" exists becomes "Warm 2".
StageResult<void> paste_filters(Stage& stage, const SourceTarget& destination, std::vector<Value> filters) {
  CORVALITH_TRY(const auto shown, list_filters(stage, destination));
  std::vector<std::string> names;
  for (const auto& e : shown) names.push_back(e.name);
  CORVALITH_TRY(const auto owner, filter_owner(stage, destination, std::nullopt, std::nullopt));
  CORVALITH_TRY(const auto in_use, filter_names_in_use(stage, owner.source, true));
  names.insert(names.end(), in_use.begin(), in_use.end());
  if (destination.is_item()) {
    CORVALITH_TRY(const auto item, scene_item(stage, destination.name, *destination.item));
    const Value* own = member(item, "corvalith_filters");
    if (own != nullptr && own->is_array()) {
      // An item's own list takes no audio filters, so these go to the source it shows. Of a
      // picture filter, a compressor and another picture filter, the item gets the first and third
      // in that order and the source gets the compressor. A part that is empty makes no edit. If
      // the item's part fails, the source is not touched; if the source's part fails, the item
      // keeps what it got.
      std::vector<Value> own_list, audio;
      for (auto& f : filters) {
        fresh_copy_identity(f, names);
        (is_audio_filter_kind(kind_of(f)) ? audio : own_list).push_back(std::move(f));
      }
      if (!own_list.empty()) {
        CORVALITH_CHECK_OR_RETURN(
            append_filters_to_item(stage, destination.name, *destination.item, std::move(own_list)));
      }
      if (!audio.empty()) return append_filters_to_source(stage, name_of(item), std::move(audio));
      return {};
    }
  }
  // Without an own list, everything goes to the source, and other items showing that source get
  // the filters too.
  for (auto& f : filters) fresh_copy_identity(f, names);
  return append_filters_to_source(stage, owner.source, std::move(filters));
}

StageResult<void> paste_filters_onto_item(Stage& stage, std::string_view scene, std::int64_t id,
                                          const SourceTarget& origin) {
  CORVALITH_TRY(const auto filters, filter_list(stage, origin));
  // The filters are copied out first, so the origin stays unchanged and may even be the
  // destination itself.
  std::vector<Value> list(filters.begin(), filters.end());
  return paste_filters(stage, SourceTarget::scene_item(std::string(scene), id), std::move(list));
}

// Prepares copied filters before they are put into the document. The lookups here read the stage,
// so `filters` must be a value outside the document and no write borrow may be held.
void fix_copied_filters(Stage& stage, Value& filters, std::string_view owner_name, const ReferenceRemap& remap,
                        std::vector<std::string>& notes) {
  if (!filters.is_array()) return;
  for (auto& f : filters) {
    if (!f.is_object()) continue;
    f["uuid"] = new_object_id();
    if (kind_of(f) != "compressor_filter") continue;
    Value* settings = member(f, "settings");
    const auto reference = settings == nullptr ? std::nullopt : text_member(*settings, "sidechain_source");
    if (!reference) continue;
    const auto trimmed = base::trim(*reference);
    // Blank text and "none" in any case, even with spaces around it, mean no sidechain and need no
    // repair.
    if (trimmed.empty() || base::eq_ignore_ascii_case(trimmed, "none")) continue;
    const std::string old(*reference);
    // The remap is asked first, so its answer wins even when this collection has a source of the
    // old name.
    if (auto replacement = remap(old)) {
      (*settings)["sidechain_source"] = std::move(*replacement);
      continue;
    }
    // The exact name is tried first, then the looser match against the listed sources, and last
    // the global channels. One hit is enough to keep the reference as it was written.
    if (find_source(stage, old)) continue;
    bool matched = false;
    {
      auto doc = stage.document.read();
      if (doc) {
        if (const Value* sources = sources_of(**doc)) {
          matched = std::any_of(sources->begin(), sources->end(),
                                [&](const Value& s) { return reference_matches_source(old, s); });
        }
      }
    }
    if (!matched) {
      for (const auto& s : global_channel_sources(stage)) matched = matched || reference_matches_source(old, s);
    }
    if (matched) continue;
    (*settings)["sidechain_source"] = "none";
    // The note keeps the old reference, which the filter itself no longer has. On a later copy
    // "none" is passed over above, so the same filter brings no second note.
    notes.push_back(fmt::format(
        "The compressor \"{}\" on \"{}\" listened to \"{}\", which isn't in this collection: its sidechain is set to "
        "None.",
        name_of(f), owner_name, old));
  }
}

}  // namespace corvalith::studio
