// The reading rules of the scene document that every lookup and edit shares. The
// document is an OBS-format scene collection: a JSON object whose "sources" array
// holds every source (scenes and groups too), and whose six channel members hold
// the global audio sources. Readers never fail on a malformed member: a member that
// is missing or of another type reads as its default.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::studio {

using json::Value;

// The global audio channels 1 to 6, in the order a lookup by name tries them.
inline constexpr std::array<std::string_view, 6> kChannelSlots = {
    "DesktopAudioDevice1", "DesktopAudioDevice2", "AuxAudioDevice1",
    "AuxAudioDevice2",     "AuxAudioDevice3",     "AuxAudioDevice4"};

// A member of an object; null for a missing member or a value that isn't an object.
[[nodiscard]] const Value* member(const Value& v, std::string_view key);
[[nodiscard]] Value* member(Value& v, std::string_view key);
// A member two levels down ("/settings/items"); null when either level is missing.
[[nodiscard]] const Value* member(const Value& v, std::string_view outer, std::string_view inner);
[[nodiscard]] Value* member(Value& v, std::string_view outer, std::string_view inner);

// The text of a string member, or none.
[[nodiscard]] std::optional<std::string_view> text_member(const Value& v, std::string_view key);
// The text of a string member, or "".
[[nodiscard]] std::string_view text_or_empty(const Value& v, std::string_view key);
[[nodiscard]] std::optional<bool> bool_member(const Value& v, std::string_view key);

// The name of a source, item or filter: "name" when it is a string, else "".
// Names compare byte for byte.
[[nodiscard]] std::string_view name_of(const Value& v);
// The kind: "versioned_id" when the member is present, else "id"; "" when the chosen
// member isn't a string (so it matches no kind).
[[nodiscard]] std::string_view kind_of(const Value& v);
// Scene lookups test the "id" member alone.
[[nodiscard]] bool is_scene_or_group(const Value& source);
[[nodiscard]] bool is_scene(const Value& source);

// An integer that fits a signed 64-bit value; none for floats (3.0 too), strings and
// unsigned values above the signed range.
[[nodiscard]] std::optional<std::int64_t> signed_integer(const Value* v);
// OBS keeps a copy of each grouped item in the group's parent scene, marked
// "group_item_backup", with the id it has inside the group; those copies aren't
// items of the scene and are left as OBS wrote them.
[[nodiscard]] bool is_group_item_backup(const Value& item);
// An item matches an id when it is an object whose "id" is that integer (OBS's
// backups of grouped items never match).
[[nodiscard]] bool item_has_id(const Value& item, std::int64_t id);
// Any JSON number as a double.
[[nodiscard]] std::optional<double> number_of(const Value* v);
// A number member narrowed to a 32-bit float, or the fallback; "/pos/x" style pairs
// read through both levels, so a pair that isn't an object reads as the fallbacks.
[[nodiscard]] float float_member(const Value& v, std::string_view key, float fallback);
[[nodiscard]] float float_member(const Value& v, std::string_view outer, std::string_view inner, float fallback);

// The document's "sources" array, or null.
[[nodiscard]] const Value* sources_of(const Value& document);
[[nodiscard]] Value* sources_of(Value& document);
// "/settings/items" of a scene or group source when it is an array, else null.
[[nodiscard]] const Value* items_of(const Value& source);

// The first element of "sources" with that name, else the first channel member with
// it. An element that isn't an object, or has no string "name", is named "".
[[nodiscard]] const Value* find_source_in(const Value& document, std::string_view name);
[[nodiscard]] Value* find_source_in(Value& document, std::string_view name);

// Numbers as the document writes them: a float that isn't finite becomes null.
[[nodiscard]] Value float_value(double v);
// A pair member ("pos", "scale", "bounds") as a new object holding only "x" and "y".
[[nodiscard]] Value float_pair(float x, float y);
// A signed id written as an unsigned integer when it is 0 or more.
[[nodiscard]] Value integer_value(std::int64_t v);

// The member made an object (anything else in its place is replaced) and returned.
Value& object_member(Value& object, std::string_view key);

// A deep copy in which floats that aren't finite become null.
[[nodiscard]] Value owned_copy(const Value& v);

// Equal values of equal kinds: numbers are equal only when both are unsigned, both
// signed or both floating-point (1 and 1.0 differ), objects member by member.
[[nodiscard]] bool deep_equal(const Value& a, const Value& b);

}  // namespace corvalith::studio
