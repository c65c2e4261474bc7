/*
 * Reads members out of the JSON scene document and builds the values that edits write into it. The
 * lookups rest on member(), which gives a null pointer for a wrong shape, so they can be chained
 * without checks and end in an empty result or a fallback. They return pointers and views into the
 * document itself, which hold only while that part of it is left unchanged. The writing helpers
 * turn floats that aren't finite into null and keep integers in one kind.
 */
#include "studio/document/document_reading.hpp"

#include <cmath>

#include "base/json/value_reader.hpp"

namespace corvalith::studio {

const Value* member(const Value& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  const auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

Value* member(Value& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  const auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

const Value* member(const Value& v, std::string_view outer, std::string_view inner) {
  const Value* o = member(v, outer);
  return o == nullptr ? nullptr : member(*o, inner);
}

Value* member(Value& v, std::string_view outer, std::string_view inner) {
  Value* o = member(v, outer);
  return o == nullptr ? nullptr : member(*o, inner);
}

std::optional<std::string_view> text_member(const Value& v, std::string_view key) {
  const Value* m = member(v, key);
  if (m == nullptr || !m->is_string()) return std::nullopt;
  return std::string_view(m->get_ref<const std::string&>());
}

std::string_view text_or_empty(const Value& v, std::string_view key) { return text_member(v, key).value_or(""); }

std::optional<bool> bool_member(const Value& v, std::string_view key) {
  const Value* m = member(v, key);
  if (m == nullptr || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

std::string_view name_of(const Value& v) { return text_or_empty(v, "name"); }

std::string_view kind_of(const Value& v) {
  // A "versioned_id" that is present decides alone, even when it isn't a string:
  // {"versioned_id":7,"id":"scene"} has the kind "", though is_scene still accepts it.
  if (const Value* versioned = member(v, "versioned_id")) {
    return versioned->is_string() ? std::string_view(versioned->get_ref<const std::string&>()) : std::string_view();
  }
  return text_or_empty(v, "id");
}

bool is_scene_or_group(const Value& source) {
  const auto id = text_member(source, "id");
  return id && (*id == "scene" || *id == "group");
}

bool is_scene(const Value& source) { return text_member(source, "id") == std::optional<std::string_view>("scene"); }

std::optional<std::int64_t> signed_integer(const Value* v) {
  if (v == nullptr) return std::nullopt;
  return json::whole_number_of(*v);
}

bool is_group_item_backup(const Value& item) {
  return bool_member(item, "group_item_backup") == std::optional<bool>(true);
}

// A missing or unusable id reads as none, which equals no integer, so such an item never matches,
// not even id 0.
bool item_has_id(const Value& item, std::int64_t id) {
  return signed_integer(member(item, "id")) == id && !is_group_item_backup(item);
}

std::optional<double> number_of(const Value* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  // Unsigned values are taken first: read as a signed integer, one of 2^63 or more would turn
  // negative. Above 2^53 the double may be rounded.
  if (v->is_number_unsigned()) return static_cast<double>(v->get<std::uint64_t>());
  if (v->is_number_integer()) return static_cast<double>(v->get<std::int64_t>());
  return v->get<double>();
}

float float_member(const Value& v, std::string_view key, float fallback) {
  const auto n = number_of(member(v, key));
  return n ? static_cast<float>(*n) : fallback;
}

float float_member(const Value& v, std::string_view outer, std::string_view inner, float fallback) {
  const auto n = number_of(member(v, outer, inner));
  return n ? static_cast<float>(*n) : fallback;
}

const Value* sources_of(const Value& document) {
  const Value* s = member(document, "sources");
  return s != nullptr && s->is_array() ? s : nullptr;
}

Value* sources_of(Value& document) {
  Value* s = member(document, "sources");
  return s != nullptr && s->is_array() ? s : nullptr;
}

const Value* items_of(const Value& source) {
  const Value* items = member(source, "settings", "items");
  return items != nullptr && items->is_array() ? items : nullptr;
}

namespace {

// One template serves the const and the writable lookup, so both search in the same order. The
// name "" finds the first element without a usable name, so a hit for "" doesn't prove that a
// source has a name.
template <class V>
V* find_source(V& document, std::string_view name) {
  if (auto* sources = sources_of(document)) {
    for (auto& s : *sources) {
      if (name_of(s) == name) return &s;
    }
  }
  if (!document.is_object()) return nullptr;
  for (const auto slot : kChannelSlots) {
    if (auto* s = member(document, slot); s != nullptr && name_of(*s) == name) return s;
  }
  return nullptr;
}

}  // namespace

const Value* find_source_in(const Value& document, std::string_view name) { return find_source(document, name); }
Value* find_source_in(Value& document, std::string_view name) { return find_source(document, name); }

// JSON has no spelling for infinity or NaN, so null stands in, and float_member then reads it as
// its fallback.
Value float_value(double v) { return std::isfinite(v) ? Value(v) : Value(nullptr); }

Value float_pair(float x, float y) {
  Value pair = Value::object();
  pair["x"] = float_value(x);
  pair["y"] = float_value(y);
  return pair;
}

// The kind matters because deep_equal tells signed from unsigned: an id stored as a signed 5 would
// differ from an unsigned 5.
Value integer_value(std::int64_t v) {
  return v >= 0 ? Value(static_cast<std::uint64_t>(v)) : Value(v);
}

Value& object_member(Value& object, std::string_view key) {
  // A missing key is added here as null, which the next line turns into an object.
  Value& m = object[std::string(key)];
  if (!m.is_object()) m = Value::object();
  return m;
}

// Rebuilds arrays and objects element by element, so a float that isn't finite is caught at any
// depth: [1.5, [infinity]] becomes [1.5, [null]].
Value owned_copy(const Value& v) {
  if (v.is_number_float()) return float_value(v.get<double>());
  if (v.is_array()) {
    Value out = Value::array();
    for (const auto& e : v) out.push_back(owned_copy(e));
    return out;
  }
  if (v.is_object()) {
    Value out = Value::object();
    for (const auto& [k, e] : v.items()) out[k] = owned_copy(e);
    return out;
  }
  return v;
}

bool deep_equal(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (!deep_equal(a[k], b[k])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // Both objects are walked in step, so their keys must come in the same order to compare equal.
    // The equal sizes checked above keep j from passing its end.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (i.key() != j.key() || !deep_equal(*i, *j)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace corvalith::studio
