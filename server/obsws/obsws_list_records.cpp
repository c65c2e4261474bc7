/*
 * Builds obs-websocket list records from loosely typed Studio JSON, one element at a time. Small
 * helpers read a member without assuming its type, giving null, a fallback or nothing when it
 * doesn't fit. The record functions then decide what that means: a scene item without a text name
 * is skipped, while a filter is kept with nulls and false so that its index stays in step with the
 * array.
 */
#include "server/obsws/obsws_list_records.hpp"

#include <cstdint>

#include "base/json/members.hpp"
#include "engine/obsws/obsws_names.hpp"

namespace corvalith::server {

namespace {

// The result refers into `v` or to one shared null, so it must not be used after `v` is gone.
// Anything but an object answers null, which lets callers pass any element.
const json::Value& member_or_null(const json::Value& v, std::string_view name) {
  static const json::Value kNull;
  if (!v.is_object()) return kNull;
  auto it = v.find(name);
  return it == v.end() ? kNull : *it;
}

// The boolean when it is one, else the fallback.
bool flag_or(const json::Value& v, std::string_view name, bool fallback) {
  const auto& m = member_or_null(v, name);
  return m.is_boolean() ? m.get<bool>() : fallback;
}

std::optional<std::string> text_of(const json::Value& v) {
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

}  // namespace

std::optional<json::Value> scene_item_entry(const json::Value& item, std::size_t position, std::size_t count) {
  const auto& name = member_or_null(item, "name");
  if (!name.is_string()) return std::nullopt;
  const auto& text = name.get_ref<const std::string&>();
  const bool group = flag_or(item, "group", false);
  // In key order: a scene's list is written entry by entry, member by member.
  json::Value entry = json::Value::object();
  json::put_member(entry, "inputKind", member_or_null(item, "kind"));
  json::put_member(entry, "isGroup", group);
  json::put_member(entry, "sceneItemEnabled", flag_or(item, "visible", true));
  json::put_member(entry, "sceneItemId", member_or_null(item, "id"));
  // The top item comes first in the array but the index counts from the bottom: of 3 items,
  // position 0 gets 2 and position 2 gets 0. `position` must be below `count`, or the unsigned
  // subtraction wraps.
  json::put_member(entry, "sceneItemIndex", static_cast<std::uint64_t>(count - 1 - position));
  json::put_member(entry, "sceneItemLocked", flag_or(item, "locked", false));
  json::put_member(entry, "sourceName", text);
  json::put_member(entry, "sourceType", group ? "OBS_SOURCE_TYPE_SCENE" : "OBS_SOURCE_TYPE_INPUT");
  // Made from the name alone, so two items of one name share a uuid.
  json::put_member(entry, "sourceUuid", engine::uuid_from_name(text));
  return entry;
}

json::Value filter_entry(const json::Value& filter, std::size_t position) {
  // A filter without a boolean "enabled" reads as off, whereas a scene item without "visible"
  // reads as shown.
  return json::Value{{"filterEnabled", flag_or(filter, "enabled", false)},
                     {"filterIndex", static_cast<std::uint64_t>(position)},
                     {"filterKind", member_or_null(filter, "kind")},
                     {"filterName", member_or_null(filter, "name")},
                     {"filterSettings", json::Value::object()}};
}

std::optional<std::string> input_kind_id(const json::Value& element) {
  if (element.is_object()) return text_of(member_or_null(element, "id"));
  return text_of(element);
}

std::optional<std::string> scene_name_texts(const json::Value& element) { return text_of(element); }

std::optional<std::string> scene_name_members(const json::Value& element) {
  return text_of(member_or_null(element, "name"));
}

}  // namespace corvalith::server
