/*
 * Looks a member up by name and checks its kind before reading it. The count, number and flag
 * readers accept a null object, so the result of object_member can be handed to them unchecked.
 */
#include "base/json/members.hpp"

#include "base/json/value.hpp"

namespace corvalith::json {

const Value* member(const Value& v, std::string_view name) {
  if (!v.is_object()) return nullptr;
  const auto it = v.find(name);
  // Points into `v` itself, so it lasts no longer than that member does.
  return it == v.end() ? nullptr : &*it;
}

const Value* object_member(const Value& v, std::string_view name) {
  const Value* m = member(v, name);
  return m != nullptr && m->is_object() ? m : nullptr;
}

std::optional<std::uint64_t> unsigned_whole(const Value* v) {
  if (v == nullptr) return std::nullopt;
  // Unsigned is asked first, so a count above the signed range never passes through int64.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return std::nullopt;
}

std::uint64_t count_of(const Value* object, std::string_view name) {
  return object == nullptr ? 0 : unsigned_whole(member(*object, name)).value_or(0);
}

double number_of(const Value* object, std::string_view name) {
  const Value* m = object == nullptr ? nullptr : member(*object, name);
  return m != nullptr && m->is_number() ? m->get<double>() : 0;
}

bool flag_of(const Value* object, std::string_view name) {
  const Value* m = object == nullptr ? nullptr : member(*object, name);
  return m != nullptr && m->is_boolean() && m->get<bool>();
}

void put_member(Value& object, std::string_view name, Value value) {
  if (object.is_null()) object = Value::object();
  auto& members = object.get_ref<Value::object_t&>();
  // The end is only a hint: a key already there gets the new value, and a smaller key still lands
  // in its sorted place.
  members.insert_or_assign(members.end(), std::string(name), std::move(value));
}

}  // namespace corvalith::json
