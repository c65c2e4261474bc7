/*
 * Pastes copied sources into a scene and duplicates scenes, in both cases by preparing values
 * locally and then writing them into the stage's document. The paste goes in stages: checks that
 * can refuse it, a choice of free names and new uuids, a rewrite of the references inside the
 * copies, and then the edits. The sources have to be in the document before the item that shows
 * them is added, and the item gets its id from the scene before the copied item takes its place.
 * Duplicating a scene leaves ordinary sources shared between the two scenes and gives each group
 * item a group of its own.
 */
#include "studio/edits/paste.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/try.hpp"
#include "studio/document/copy_walks.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/names.hpp"
#include "studio/edits/document_operations.hpp"
#include "studio/edits/filter_edits.hpp"
#include "studio/edits/item_ids.hpp"
#include "studio/edits/scene_list_edits.hpp"

namespace corvalith::studio {

namespace {

// Highest number tried when looking for a free name, in the paste and in the duplication alike.
// Past it the edit fails with no_free_name, so the search always ends.
constexpr std::uint64_t kLastCopyNumber = 9999;

StageError say(std::string text) { return StageError{std::move(text)}; }

// Both kinds keep the source they show in the "clone" member of their settings, so the paste
// treats them alike.
bool is_clone_kind(std::string_view kind) { return kind == "source-clone" || kind == "corvalith_clone"; }

// A document that can't be read, or one without a source list, answers false, and the paste then
// relies on the known kinds alone.
bool kind_in_collection(Stage& stage, std::string_view kind) {
  auto doc = stage.document.read();
  if (!doc) return false;
  const Value* sources = sources_of(**doc);
  return sources != nullptr &&
         std::any_of(sources->begin(), sources->end(), [&](const Value& s) { return kind_of(s) == kind; });
}

// An empty result means the filter may be pasted. The error names the filter and its kind, so the
// user can tell which one stopped the paste.
StageResult<void> check_filter(const KindLabels& kinds, Stage& stage, const Value& filter) {
  if (!filter_cannot_run_here(kinds, stage, filter)) return {};
  return std::unexpected(say(fmt::format(
      "The filter \"{}\" is a {} filter, which this computer can't run (it was copied on another system).",
      name_of(filter), kind_of(filter))));
}

}  // namespace

StageResult<Pasted> paste_source(Stage& stage, std::string_view scene, const ClipboardCopy& copy) {
  CORVALITH_CHECK_OR_RETURN(find_scene(stage, scene));
  // The first copied source must be the one the item shows, because copies.front() is later used
  // as the item's source for its name and its uuid.
  if (copy.sources.empty() || name_of(copy.item) != name_of(copy.sources.front())) {
    return std::unexpected(say("The copied source is empty."));
  }
  const auto kinds = stage.kinds().labels();
  for (const auto& s : copy.sources) {
    const auto kind = kind_of(s);
    const bool known = std::any_of(kinds.sources.begin(), kinds.sources.end(), [&](const auto& k) { return k.first == kind; });
    // A group passes without a lookup. Another kind passes when it is among the known labels or
    // when this collection already holds a source of that kind.
    if (kind != "group" && !known && !kind_in_collection(stage, kind)) {
      return std::unexpected(say(fmt::format(
          "\"{}\" is a {} source, which this computer can't run (it was copied on another system).", name_of(s), kind)));
    }
  }
  // Filters can sit in three places, and each is checked before anything is written: on the
  // sources, on the pasted item itself, and on the items inside copied groups.
  for (const auto& s : copy.sources) {
    if (const Value* filters = member(s, "filters"); filters != nullptr && filters->is_array()) {
      for (const auto& f : *filters) CORVALITH_CHECK_OR_RETURN(check_filter(kinds, stage, f));
    }
  }
  if (const Value* own = member(copy.item, "corvalith_filters"); own != nullptr && own->is_array()) {
    for (const auto& f : *own) CORVALITH_CHECK_OR_RETURN(check_filter(kinds, stage, f));
  }
  for (const auto& s : copy.sources) {
    if (kind_of(s) != "group") continue;
    if (const Value* items = items_of(s)) {
      if (auto bad = find_unrunnable_item_filter(kinds, stage, *items)) CORVALITH_CHECK_OR_RETURN(check_filter(kinds, stage, *bad));
    }
  }

  // Pairs of old and new name, in the order of copy.sources. For a source "Cam" the name "Cam"
  // itself is tried first (n = 1), then numbered_name("Cam", 2), and so on until one is free.
  RenameList names;
  for (const auto& s : copy.sources) {
    const std::string base(name_of(s));
    std::string taken;
    for (std::uint64_t n = 1; n <= kLastCopyNumber && taken.empty(); ++n) {
      auto candidate = n == 1 ? base : numbered_name(base, n);
      // Names picked for earlier sources of this paste aren't in the document yet, so
      // name_free_check can't see them and they have to be compared here.
      const bool earlier = std::any_of(names.begin(), names.end(), [&](const auto& p) { return p.second == candidate; });
      if (!earlier && name_free_check(stage, candidate)) taken = std::move(candidate);
    }
    if (taken.empty()) return std::unexpected(failure::no_free_name(base));
    names.emplace_back(base, std::move(taken));
  }
  // One new id per source: ids[k] becomes the uuid of the copy of copy.sources[k], and uuids is
  // built from the same order.
  const auto ids = new_object_ids(copy.sources.size());
  const auto uuids = uuid_renames(copy.sources, ids);
  // Looks a reference up among the pasted sources. When there is no match the result is empty, and
  // the code below leaves that reference as it was.
  const auto remap = [&](std::string_view ref) { return renamed_to(names, uuids, ref); };
  std::vector<std::string> notes;
  std::vector<Value> copies;
  for (std::size_t k = 0; k < copy.sources.size(); ++k) {
    Value c = copy.sources[k];
    if (!c.is_object()) c = Value::object();
    // Each source's own name was entered in names above, so the result is used without a test.
    c["name"] = *remap(name_of(copy.sources[k]));
    c["uuid"] = ids[k];
    const auto kind = kind_of(c);
    if (Value* settings = member(c, "settings"); settings != nullptr && settings->is_object()) {
      if (is_clone_kind(kind)) {
        const std::string target(text_or_empty(*settings, "clone"));
        // A clone of a source in the same paste follows the copy. Any other target has to exist in
        // this collection, or the paste stops here, still before the first edit of the document.
        // An empty target passes.
        if (auto r = remap(target)) {
          (*settings)["clone"] = *r;
        } else if (!target.empty() && !find_source(stage, target)) {
          return std::unexpected(say(fmt::format("\"{}\" shows \"{}\", which isn't in this collection: paste that source first.",
                                                 name_of(copy.sources[k]), target)));
        }
      } else if (kind == "corvalith_visualizer") {
        // Unlike a clone, a visualizer whose source isn't part of the paste keeps its setting and
        // doesn't stop the paste.
        if (const auto target = text_member(*settings, "source")) {
          if (auto r = remap(*target)) (*settings)["source"] = *r;
        }
      }
    } else if (is_clone_kind(kind)) {
      // A clone without settings shows nothing: there is nothing to point anywhere.
    }
    if (Value* filters = member(c, "filters"); filters != nullptr && filters->is_array()) {
      fix_copied_filters(stage, *filters, name_of(c), remap, notes);
    }
    copies.push_back(std::move(c));
  }
  // Group items are rewritten in a second pass because they need the uuid of the copy they show,
  // and that copy may come later in the list than the group.
  const auto pairs = names_and_uuids(copies);
  for (auto& c : copies) {
    if (kind_of(c) != "group") continue;
    Value* items = member(c, "settings", "items");
    if (items == nullptr || !items->is_array()) continue;
    for (auto& item : *items) {
      if (!item.is_object()) continue;
      if (Value* own = member(item, "corvalith_filters"); own != nullptr && own->is_array()) {
        fix_copied_filters(stage, *own, name_of(item), remap, notes);
      }
      // An item whose source isn't among the copies keeps both its name and its "source_uuid".
      if (auto r = remap(name_of(item))) {
        const auto shown = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == *r; });
        item["source_uuid"] = shown == pairs.end() ? Value() : Value(shown->second);
        item["name"] = *r;
      }
    }
  }
  Value item = copy.item;
  if (Value* own = member(item, "corvalith_filters"); own != nullptr && own->is_array()) {
    fix_copied_filters(stage, *own, name_of(copies.front()), remap, notes);
  }
  (void)edit_document(stage, [&](Value& document) {
    if (Value* sources = sources_of(document)) {
      for (const auto& c : copies) sources->push_back(c);
    }
  });
  // Adds a plain item first, so that the scene itself assigns the id. The copied item replaces it
  // further down under the same id n.
  CORVALITH_TRY(const auto added, add_item_to_scene(stage, scene, copies.front()));
  const std::int64_t n = added.id;
  // The next free id, above both the new item and the largest id in the scene. With n = 7 and a
  // largest id of 5 it starts at 8, and the items of pasted groups are numbered from there.
  std::int64_t counter = std::max(n, largest_item_id(stage, scene)) + 1;
  for (const auto& c : copies) {
    if (kind_of(c) != "group") continue;
    CORVALITH_CHECK_OR_RETURN(renumber_items(stage, name_of(c), counter));
  }
  // The counter stands for the next id, so one less is the last id used: with a counter of 8 the
  // scene's counter is raised to 7.
  CORVALITH_CHECK_OR_RETURN(raise_id_counter(stage, scene, counter - 1));
  // The copied item still carries the id, name and uuid of the place it came from; these three are
  // set to the new ones before it is written.
  if (item.is_object()) {
    item["id"] = integer_value(n);
    item["name"] = std::string(name_of(copies.front()));
    const Value* uuid = member(copies.front(), "uuid");
    item["source_uuid"] = uuid != nullptr ? *uuid : Value();
  }
  CORVALITH_CHECK_OR_RETURN(replace_item(stage, scene, n, std::move(item)));
  CORVALITH_TRY(const auto pasted, scene_item(stage, scene, n));
  return Pasted{describe_scene_item(stage, pasted, true), std::move(notes)};
}

// Works on its own copy of the scene's items, which goes into the new scene at the end. An item
// that doesn't show a group keeps its name and "source_uuid", so both scenes show the same source.
// Filters on the items get new uuids, since they now exist twice.
StageResult<void> duplicate_scene(Stage& stage, std::string_view scene, std::string_view new_name) {
  CORVALITH_TRY(Value items, find_scene(stage, scene));
  CORVALITH_CHECK_OR_RETURN(add_scene(stage, new_name));
  for (auto& item : items) {
    if (!item.is_object()) continue;
    if (Value* own = member(item, "corvalith_filters"); own != nullptr && own->is_array()) {
      for (auto& f : *own) {
        if (f.is_object()) f["uuid"] = new_object_id();
      }
    }
    auto group = find_source(stage, name_of(item));
    if (!group || kind_of(*group) != "group") continue;
    std::string name;
    // Starts at 2 because the group being copied already holds the plain name. Each copy enters
    // the document before the next item is handled, so name_free_check sees the names taken so
    // far, and a group shown twice gets two separate copies.
    for (std::uint64_t n = 2; n <= kLastCopyNumber && name.empty(); ++n) {
      auto candidate = numbered_name(name_of(*group), n);
      if (name_free_check(stage, candidate)) name = std::move(candidate);
    }
    if (name.empty()) return std::unexpected(failure::no_free_name(name_of(*group)));
    Value copy = std::move(*group);
    copy["name"] = name;
    copy["uuid"] = new_object_id();
    (void)edit_document(stage, [&](Value& document) {
      if (Value* sources = sources_of(document)) sources->push_back(copy);
    });
    item["name"] = name;
    item["source_uuid"] = copy["uuid"];
  }
  // The items keep their ids, so the new scene's counter must start from the largest of them. An
  // item without a readable id counts as 0, and a scene without items gives 0.
  std::int64_t largest = 0;
  for (const auto& item : items) largest = std::max(largest, signed_integer(member(item, "id")).value_or(0));
  CORVALITH_CHECK_OR_RETURN(edit_named_source(stage, new_name, [&](Value& s) {
    if (!s.is_object()) return;
    Value& settings = object_member(s, "settings");
    settings["items"] = std::move(items);
    settings["id_counter"] = integer_value(largest);
  }));
  const auto list = stage_scene_order(stage);
  const auto at = std::find(list.begin(), list.end(), scene);
  // The place just after the original: a scene found at index 1 gives place 2. If it isn't in the
  // list, the list's size is used.
  const std::size_t place = at == list.end() ? list.size() : static_cast<std::size_t>(at - list.begin()) + 1;
  return move_scene(stage, new_name, place);
}

}  // namespace corvalith::studio
