/*
 * Walks scene-item lists member by member, checking each type first, so that odd input gives an
 * answer: a list that isn't an array holds nothing, and an item that can't be judged counts as a
 * picture. Groups are walked by recursion, but a nested scene is only noted by name, because its
 * items live elsewhere in the map. studio_scene_is_audio_only takes those names from a stack and
 * runs the picture test on each until one shows a picture or none are left.
 */
#include "show/rig/scene_item_tree.hpp"

#include <limits>
#include <unordered_set>
#include <utility>

#include "base/json/members.hpp"
#include "base/json/value.hpp"
#include "obs/control/scene_audio_only.hpp"

namespace corvalith::show {

namespace {

// The pointer refers into `object` and holds only while that object lives unchanged.
const json::Value* member_of(const json::Value& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// Only an integer within the signed 64-bit range is an id.
std::optional<std::int64_t> item_id(const json::Value& item) {
  const auto* id = member_of(item, "id");
  if (id == nullptr) return std::nullopt;
  // Unsigned values are handled first, so 9223372036854775808 is turned away here instead of
  // wrapping to a negative id in the signed read below.
  if (id->is_number_unsigned()) {
    const auto v = id->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (id->is_number_integer()) return id->get<std::int64_t>();
  return std::nullopt;
}

// Only a boolean false hides an item; a missing member or a text such as "no" leaves it shown.
bool shown(const json::Value& item) {
  const auto* visible = member_of(item, "visible");
  return visible == nullptr || !visible->is_boolean() || visible->get<bool>();
}

bool is_true(const json::Value& item, const char* name) {
  const auto* v = member_of(item, name);
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

bool children_show_picture(const json::Value& item, std::vector<std::string>& nested) {
  const auto* children = member_of(item, "children");
  return children != nullptr && scene_items_show_picture(*children, nested);
}

}  // namespace

std::optional<FoundItem> find_scene_item(const json::Value& items, std::string_view name) {
  if (!items.is_array()) return std::nullopt;
  for (const auto& item : items) {
    if (!item.is_object() || item.empty()) continue;
    const auto* own = member_of(item, "name");
    if (own != nullptr && own->is_string() && own->get_ref<const std::string&>() == name) {
      // A match without a usable id hides its members too.
      auto id = item_id(item);
      // Later siblings are still searched: with the ids 1.5 and 7 under one name, 7 is found.
      if (!id) continue;
      return FoundItem{*id, shown(item)};
    }
    // Any item with children is searched, group or not. The result carries the found item's own
    // visibility, even when the group around it is hidden.
    if (const auto* children = member_of(item, "children")) {
      if (auto found = find_scene_item(*children, name)) return found;
    }
  }
  return std::nullopt;
}

bool scene_items_show_picture(const json::Value& items, std::vector<std::string>& nested) {
  if (!items.is_array()) return false;
  for (const auto& item : items) {
    if (!item.is_object() || item.empty()) return true;
    // Tested before the group and scene cases, so nothing inside a hidden group counts and a
    // hidden scene's name isn't noted.
    if (const auto* visible = member_of(item, "visible");
        visible != nullptr && visible->is_boolean() && !visible->get<bool>()) {
      continue;
    }
    if (is_true(item, "group")) {
      if (children_show_picture(item, nested)) return true;
      continue;
    }
    const auto* kind = member_of(item, "kind");
    if (kind == nullptr || !kind->is_string()) return true;
    const auto& k = kind->get_ref<const std::string&>();
    if (k == "group") {
      if (children_show_picture(item, nested)) return true;
      continue;
    }
    if (k == "scene") {
      if (const auto* n = member_of(item, "name"); n != nullptr && n->is_string()) {
        // Names may repeat here. A false result is final only after the caller has looked into
        // these scenes too.
        nested.push_back(n->get<std::string>());
      }
      continue;
    }
    if (obs::is_audio_capture_kind(k)) continue;
    return true;
  }
  return false;
}

obs::AudioOnly studio_scene_is_audio_only(const json::Value& scenes, std::string_view scene) {
  const auto* first = json::member(scenes, scene);
  if (first == nullptr) return obs::AudioOnly::NoSuchScene;
  // The starting scene counts as visited, so a scene that leads back to it, as in A to B to A,
  // ends the walk.
  std::unordered_set<std::string> visited{std::string(scene)};
  std::vector<std::string> stack;
  if (scene_items_show_picture(*first, stack)) return obs::AudioOnly::No;
  while (!stack.empty()) {
    std::string next = std::move(stack.back());
    stack.pop_back();
    if (!visited.insert(next).second) continue;
    const auto* items = json::member(scenes, next);
    if (items == nullptr) continue;
    // New names go onto the same stack. `next` was moved out and popped before, so growing the
    // stack can't disturb it.
    if (scene_items_show_picture(*items, stack)) return obs::AudioOnly::No;
  }
  return obs::AudioOnly::Yes;
}

}  // namespace corvalith::show
