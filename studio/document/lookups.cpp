/*
 * Looks up sources, scenes, items and scene orders in the document. Functions that are handed a
 * document work on it in place, and the pointers they return point into it; functions that take
 * just a Stage read the document themselves and return copies, which outlive that read. Where the
 * return type can carry a failure, a failed read is passed on; elsewhere it gives an empty, zero,
 * false or default answer.
 */
#include "studio/document/lookups.hpp"

#include <algorithm>
#include <deque>
#include <set>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/engine_views.hpp"
#include "studio/document/source_index.hpp"

namespace corvalith::studio {

namespace {

// Stands in for a missing list, so that callers of find_scene and source_filter_list can treat the
// result as an array.
const Value kEmptyArray = Value::array();

bool in(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

StageResult<const Value*> find_source_of(const Value& document, std::string_view name) {
  const Value* s = find_source_in(document, name);
  if (s == nullptr) return std::unexpected(failure::no_source(name));
  return s;
}

// There are three outcomes to tell apart: a failure when the name is unknown or isn't a scene or
// group, null when the scene has no item list, and otherwise the list. Callers must test for null
// as well as for failure.
StageResult<const Value*> find_scene_of(const Value& document, std::string_view name) {
  CORVALITH_TRY(const Value* source, find_source_of(document, name));
  if (!is_scene_or_group(*source)) return std::unexpected(failure::not_a_scene(name));
  return items_of(*source);
}

StageResult<const Value*> find_source_of(Stage& stage, const Value& document, std::string_view name) {
  const Value* s = source_named(stage, document, name);
  if (s == nullptr) return std::unexpected(failure::no_source(name));
  return s;
}

// Same outcomes as the overload without a Stage; the difference is that the source is looked up
// through source_named.
StageResult<const Value*> find_scene_of(Stage& stage, const Value& document, std::string_view name) {
  CORVALITH_TRY(const Value* source, find_source_of(stage, document, name));
  if (!is_scene_or_group(*source)) return std::unexpected(failure::not_a_scene(name));
  return items_of(*source);
}

// Entries without a text name are skipped, and a missing order gives an empty list, which callers
// read as no vertical scenes.
std::vector<std::string> vertical_scene_order_of(const Value& document) {
  std::vector<std::string> out;
  const Value* order = member(document, "corvalith", "vertical");
  order = order == nullptr ? nullptr : member(*order, "scene_order");
  if (order == nullptr || !order->is_array()) return out;
  for (const auto& e : *order) {
    if (const auto n = text_member(e, "name")) out.emplace_back(*n);
  }
  return out;
}

// Scenes named in "scene_order" come first, in that order, and the rest follow in the order of the
// sources. With scenes A, B, C and an order of C, X, A the list is C, A, B: X is no scene and is
// dropped, B was not listed and goes last. Vertical scenes are left out from the start.
std::vector<std::string> main_scene_list(const Value& document) {
  std::vector<std::string> out;
  const Value* sources = sources_of(document);
  if (sources == nullptr) return out;
  const auto vertical = vertical_scene_order_of(document);
  std::vector<std::string> scenes;
  for (const auto& s : *sources) {
    if (is_scene(s) && !in(vertical, name_of(s))) scenes.emplace_back(name_of(s));
  }
  if (const Value* order = member(document, "scene_order"); order != nullptr && order->is_array()) {
    for (const auto& e : *order) {
      const auto n = text_member(e, "name");
      if (n && in(scenes, *n)) out.emplace_back(*n);
    }
  }
  for (auto& s : scenes) {
    if (!in(out, s)) out.push_back(std::move(s));
  }
  return out;
}

// Gives the name of the scene or group whose list holds the id. If "Main" shows the group "Cams"
// and item 7 is in that group, the answer for 7 is "Cams". An id found nowhere gives the scene
// itself, so the answer doesn't prove that the item exists.
std::string locate_scene_item_in(const Value& document, std::string_view scene, std::int64_t id) {
  const auto items = find_scene_of(document, scene);
  if (!items || *items == nullptr) return std::string(scene);
  for (const auto& item : **items) {
    if (item_has_id(item, id)) return std::string(scene);
  }
  // Groups are searched after the scene's direct items, so a direct item wins when an id occurs in
  // both.
  for (const auto& item : **items) {
    const Value* source = find_source_in(document, name_of(item));
    if (source == nullptr || kind_of(*source) != "group") continue;
    const auto inner = find_scene_of(document, name_of(item));
    if (!inner || *inner == nullptr) continue;
    for (const auto& child : **inner) {
      if (item_has_id(child, id)) return std::string(name_of(item));
    }
  }
  return std::string(scene);
}

// Takes the highest of the stored "id_counter", the ids of the scene's items and the ids inside
// the groups it shows. A counter of 4, items 2 and 9 and a group's item 12 give 12. Negative
// numbers don't count, and an unknown scene gives 0.
std::int64_t largest_item_id_of(const Value& document, std::string_view scene) {
  const Value* source = find_source_in(document, scene);
  if (source == nullptr) return 0;
  std::int64_t most = std::max<std::int64_t>(0, signed_integer(member(*source, "settings", "id_counter")).value_or(0));
  const auto take = [&](const Value* items) {
    if (items == nullptr) return;
    for (const auto& item : *items) most = std::max(most, signed_integer(member(item, "id")).value_or(0));
  };
  const Value* items = items_of(*source);
  take(items);
  if (items == nullptr) return most;
  for (const auto& item : *items) {
    const Value* shown = find_source_in(document, name_of(item));
    if (shown != nullptr && kind_of(*shown) == "group") take(items_of(*shown));
  }
  return most;
}

StageResult<Value> find_source(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto doc, stage.document.read());
  CORVALITH_TRY(const Value* s, find_source_of(stage, *doc, name));
  return *s;
}

StageResult<std::string> source_kind(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto doc, stage.document.read());
  CORVALITH_TRY(const Value* s, find_source_of(stage, *doc, name));
  return std::string(kind_of(*s));
}

StageResult<Value> find_scene(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto doc, stage.document.read());
  CORVALITH_TRY(const Value* items, find_scene_of(stage, *doc, name));
  return items == nullptr ? kEmptyArray : *items;
}

std::string locate_scene_item(Stage& stage, std::string_view scene, std::int64_t id) {
  auto doc = stage.document.read();
  if (!doc) return std::string(scene);
  return locate_scene_item_in(**doc, scene, id);
}

// Finds the holder first and then searches its list. If the id is nowhere, the holder is the scene
// itself, the second search comes up empty, and the failure names the scene that was asked for.
StageResult<Value> scene_item(Stage& stage, std::string_view scene, std::int64_t id) {
  CORVALITH_TRY(auto doc, stage.document.read());
  const auto holder = locate_scene_item_in(*doc, scene, id);
  CORVALITH_TRY(const Value* items, find_scene_of(*doc, holder));
  if (items != nullptr) {
    for (const auto& item : *items) {
      if (item_has_id(item, id)) return item;
    }
  }
  return std::unexpected(failure::no_item(scene, id));
}

// The holder equals the scene both when the item sits directly in it and when the id is unknown;
// either way there is no group. Otherwise the result is the item in the scene that shows the
// group, not the item with the given id.
std::optional<Value> enclosing_group_item(Stage& stage, std::string_view scene, std::int64_t id) {
  auto doc = stage.document.read();
  if (!doc) return std::nullopt;
  const auto holder = locate_scene_item_in(**doc, scene, id);
  if (holder == scene) return std::nullopt;
  const auto items = find_scene_of(**doc, scene);
  if (!items || *items == nullptr) return std::nullopt;
  for (const auto& item : **items) {
    if (name_of(item) == holder) return item;
  }
  return std::nullopt;
}

// Backups of group items and items without an integer id are left out, so a position in this list
// need not match a position in the stored array, even counted from its end.
StageResult<std::vector<std::int64_t>> item_ids_top_down(Stage& stage, std::string_view scene) {
  CORVALITH_TRY(auto doc, stage.document.read());
  CORVALITH_TRY(const Value* items, find_scene_of(*doc, scene));
  std::vector<std::int64_t> ids;
  if (items == nullptr) return ids;
  for (auto it = items->rbegin(); it != items->rend(); ++it) {
    if (is_group_item_backup(*it)) continue;
    if (const auto id = signed_integer(member(*it, "id"))) ids.push_back(*id);
  }
  return ids;
}

std::int64_t largest_item_id(Stage& stage, std::string_view scene) {
  auto doc = stage.document.read();
  return doc ? largest_item_id_of(**doc, scene) : 0;
}

// The index counts from the top within the holder. Stored ids 5, 8, 2 read 2, 8, 5 from the top,
// so id 8 has index 1 and id 5 has index 2. The holder's name comes along because the index means
// nothing without it.
StageResult<std::pair<std::string, std::size_t>> item_index_by_id(Stage& stage, std::string_view scene,
                                                                  std::int64_t id) {
  auto holder = locate_scene_item(stage, scene, id);
  CORVALITH_TRY(const auto ids, item_ids_top_down(stage, holder));
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at == ids.end()) return std::unexpected(failure::no_item(scene, id));
  return std::pair{std::move(holder), static_cast<std::size_t>(at - ids.begin())};
}

std::string program_scene(Stage& stage) {
  auto doc = stage.document.read();
  return doc ? std::string(text_or_empty(**doc, "current_program_scene")) : std::string();
}

// Null when the document can't be read.
Value stage_snapshot(Stage& stage) {
  auto doc = stage.document.read();
  return doc ? **doc : Value();
}

StageResult<std::size_t> main_scene_index(Stage& stage, std::string_view name) {
  const auto list = stage_scene_order(stage);
  const auto at = std::find(list.begin(), list.end(), name);
  if (at == list.end()) return std::unexpected(failure::no_scene(name));
  return static_cast<std::size_t>(at - list.begin());
}

std::vector<std::string> stage_scene_order(Stage& stage) {
  auto doc = stage.document.read();
  return doc ? main_scene_list(**doc) : std::vector<std::string>{};
}

// Answers whether stage_scene_order would list the name, without building that list. Vertical
// scenes are ruled out first, then the quick lookup by name is tried, and the full scan runs when
// that finds no scene.
bool in_stage_scene_order(Stage& stage, std::string_view name) {
  auto doc = stage.document.read();
  if (!doc) return false;
  const Value& document = **doc;
  if (in(vertical_scene_order_of(document), name)) return false;
  if (const Value* first = source_named(stage, document, name); first != nullptr && is_scene(*first)) return true;
  // A scene that shares its name with an earlier source is still listed.
  const Value* sources = sources_of(document);
  if (sources == nullptr) return false;
  return std::any_of(sources->begin(), sources->end(),
                     [&](const Value& s) { return is_scene(s) && name_of(s) == name; });
}

std::optional<std::string> studio_mode_scene(Stage& stage) {
  auto doc = stage.document.read();
  if (!doc) return std::nullopt;
  const Value* own = member(**doc, "corvalith");
  if (own == nullptr) return std::nullopt;
  const auto s = text_member(*own, "studio_mode");
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

std::vector<std::string> vertical_scene_order(Stage& stage) {
  auto doc = stage.document.read();
  return doc ? vertical_scene_order_of(**doc) : std::vector<std::string>{};
}

// None means that the vertical canvas is not switched on; an empty string means that it is on
// without a current scene. "on" must be exactly true.
std::optional<std::string> vertical_current_scene(Stage& stage) {
  auto doc = stage.document.read();
  if (!doc) return std::nullopt;
  const Value* vertical = member(**doc, "corvalith", "vertical");
  if (vertical == nullptr || bool_member(*vertical, "on") != std::optional<bool>(true)) return std::nullopt;
  return std::string(text_or_empty(*vertical, "current_scene"));
}

// Vertical scenes have a fixed portrait size; other names, unknown ones included, get the main
// canvas.
std::pair<std::uint32_t, std::uint32_t> scene_picture_size(Stage& stage, std::string_view scene) {
  if (in(vertical_scene_order(stage), scene)) return {1080, 1920};
  return {stage.canvas.width, stage.canvas.height};
}

StageResult<Value> source_filter_list(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto doc, stage.document.read());
  CORVALITH_TRY(const Value* s, find_source_of(*doc, name));
  const Value* filters = member(*s, "filters");
  return filters != nullptr && filters->is_array() ? *filters : kEmptyArray;
}

// Empty slots leave no gap, so a position in the result is not a channel number; global_channel_of
// gives that.
std::vector<Value> global_channel_sources(Stage& stage) {
  std::vector<Value> out;
  auto doc = stage.document.read();
  if (!doc) return out;
  for (const auto slot : kChannelSlots) {
    if (const Value* s = member(**doc, slot)) out.push_back(*s);
  }
  return out;
}

std::optional<std::uint32_t> global_channel_of(Stage& stage, std::string_view name) {
  auto doc = stage.document.read();
  if (!doc) return std::nullopt;
  for (std::uint32_t k = 0; k < kChannelSlots.size(); ++k) {
    const Value* s = member(**doc, kChannelSlots[k]);
    // Channels count from 1, so a name in the first slot gives 1.
    if (s != nullptr && name_of(*s) == name) return k + 1;
  }
  return std::nullopt;
}

// A target that is an item stands for the source it shows, and the item may also be inside a group
// of the scene.
StageResult<std::string> target_source_name(Stage& stage, const SourceTarget& target) {
  if (!target.is_item()) return target.name;
  CORVALITH_TRY(const auto item, scene_item(stage, target.name, *target.item));
  return std::string(name_of(item));
}

// Tells whether a visible item in the scene, or in the scenes and groups it shows, goes to the
// stream alone or to the recording alone.
bool scene_has_single_output_items(const Value& sources, const Value& scene, std::uint32_t depth) {
  constexpr std::uint32_t kDeepest = 7;  // items of scenes nested below level 8 don't count
  // Breadth first, each holder once, so a scene shown by many items or in a loop is
  // read once at the shallowest depth.
  std::deque<std::pair<const Value*, std::uint32_t>> work{{&scene, depth}};
  // The starting scene is marked as seen, so a loop that leads back to it adds no work.
  std::set<std::string, std::less<>> seen{std::string(name_of(scene))};
  while (!work.empty()) {
    const auto [holder, level] = work.front();
    work.pop_front();
    const Value* items = items_of(*holder);
    if (items == nullptr) continue;
    for (const auto& item : *items) {
      if (item.is_object()) {
        // Skipping a backup or a hidden item also skips what it shows, so a marked item in a
        // hidden group doesn't count.
        if (bool_member(item, "group_item_backup") == std::optional<bool>(true)) continue;
        if (bool_member(item, "visible") == std::optional<bool>(false)) continue;
        const auto show = text_or_empty(item, "corvalith_show");
        if (show == "stream" || show == "recording") return true;
      }
      // From depth 0, a holder at level 7 still queues what it shows at level 8. The items at
      // level 8 are tested, but nothing they show is queued.
      if (level > kDeepest || !sources.is_array()) continue;
      const auto shown = std::find_if(sources.begin(), sources.end(), [&](const Value& s) {
        return name_of(s) == name_of(item) && is_scene_or_group(s);
      });
      // The name is marked as seen once a holder has been found for it, and a second item showing
      // the same holder then fails the insert and queues nothing.
      if (shown != sources.end() && seen.emplace(name_of(item)).second) work.emplace_back(&*shown, level + 1);
    }
  }
  return false;
}

bool stream_and_recording_differ(Stage& stage) {
  auto doc = stage.document.read();
  if (!doc) return false;
  // The on-air copies are added as scenes so that a frozen program scene is examined too. The view
  // may refer straight to the document, so the read above must stay alive as long as the view is
  // used.
  const DocumentView view = add_on_air_copies(**doc);
  const Value& document = view.get();
  const Value* sources = sources_of(document);
  if (sources == nullptr) return false;
  const auto vertical = vertical_scene_order_of(document);
  return std::any_of(sources->begin(), sources->end(), [&](const Value& scene) {
    // Groups are reached through the scenes that show them, so a marked item in a group that no
    // scene shows makes no difference.
    return kind_of(scene) == "scene" && !in(vertical, name_of(scene)) &&
           scene_has_single_output_items(*sources, scene, 0);
  });
}

std::vector<std::string> scene_names_except(const Value& sources, const std::vector<std::string>& left_out) {
  std::vector<std::string> out;
  if (!sources.is_array()) return out;
  for (const auto& s : sources) {
    if (is_scene(s) && !in(left_out, name_of(s))) out.emplace_back(name_of(s));
  }
  return out;
}

// Pairs the "id" member, not the versioned kind, with the name as a JSON value, so a name that
// isn't text is kept as it is. Sources lacking a text "id" or a name are skipped.
std::vector<std::pair<std::string, Value>> source_kind_names(const Value& sources) {
  std::vector<std::pair<std::string, Value>> out;
  if (!sources.is_array()) return out;
  for (const auto& s : sources) {
    const auto id = text_member(s, "id");
    const Value* name = member(s, "name");
    if (id && name != nullptr) out.emplace_back(std::string(*id), *name);
  }
  return out;
}

// A scene is listed once however many of its items match. The pointers lead into `sources`, so
// changing that array can leave them dangling.
std::vector<const Value*> scenes_holding_item_named(const Value& sources, std::string_view name) {
  std::vector<const Value*> out;
  if (!sources.is_array()) return out;
  for (const auto& s : sources) {
    if (!is_scene_or_group(s)) continue;
    const Value* items = items_of(s);
    if (items == nullptr) continue;
    if (std::any_of(items->begin(), items->end(), [&](const Value& i) { return name_of(i) == name; })) {
      out.push_back(&s);
    }
  }
  return out;
}

// Returns 2 when the name isn't in the list, 0 when it is already in place and 1 when it was
// moved. The position is the final index, and one past the end means the last place.
int move_name_in_list(std::vector<std::string>& list, std::string_view name, std::size_t position) {
  const auto at = std::find(list.begin(), list.end(), name);
  if (at == list.end()) return 2;
  const auto i = static_cast<std::size_t>(at - list.begin());
  // An empty list has already returned above, so the size minus 1 can't wrap.
  const auto target = std::min(position, list.size() - 1);
  if (i == target) return 0;
  auto moved = std::move(list[i]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  // The insert happens after the erase, so the target needs no correction: moving A to 2 in A, B,
  // C, D goes through B, C, D to B, C, A, D.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(target), std::move(moved));
  return 1;
}

// The result applies a first and then b, and the order matters. With a = {1, 0, 0, 1, 10, 0} and b
// = {2, 0, 0, 2, 0, 5} the corner is (20, 5), since b doubles the shift of 10; with the two
// swapped it is (10, 5).
Affine compose_affine(const Affine& a, const Affine& b) {
  return {b[0] * a[0] + b[2] * a[1], b[1] * a[0] + b[3] * a[1],        b[0] * a[2] + b[2] * a[3],
          b[1] * a[2] + b[3] * a[3], b[0] * a[4] + b[2] * a[5] + b[4], b[1] * a[4] + b[3] * a[5] + b[5]};
}

}  // namespace corvalith::studio
