/*
 * Turns chained calls into JSON Schema objects. A starter such as text() or object() makes a
 * Schema around one JSON object, and the chained words write keywords into it and hand the same
 * object on. They work on rvalues, so a chain starts from a temporary or from std::move. At the
 * end value() moves the JSON out, into a parent schema or into a SchemaMap under its name.
 */
#include "server/spec/schema_words.hpp"

#include <string>

namespace corvalith::server::spec {

namespace {
// set() returns a reference to the temporary; returning by value moves the schema out before that
// temporary dies.
Schema typed(std::string_view type) { return Schema().set("type", type); }
}  // namespace

// A keyword set twice keeps the later value.
Schema& Schema::set(std::string_view key, Value v) & {
  v_[std::string(key)] = std::move(v);
  return *this;
}

Schema&& Schema::one_of_texts(std::span<const std::string_view> values) && {
  Value list = Value::array();
  for (std::string_view s : values) list.push_back(s);
  return std::move(*this).set("enum", std::move(list));
}

Schema&& Schema::one_of_numbers(std::initializer_list<std::int64_t> values) && {
  Value list = Value::array();
  for (std::int64_t n : values) list.push_back(n);
  return std::move(*this).set("enum", std::move(list));
}

Schema&& Schema::one_of_texts_or_null(std::initializer_list<std::string_view> values) && {
  Value list = Value::array();
  for (std::string_view s : values) list.push_back(s);
  list.push_back(nullptr);
  return std::move(*this).set("enum", std::move(list));
}

// `properties` is made at the first member, so an object without members has no such keyword. A
// repeated name replaces the earlier schema.
Schema&& Schema::prop(std::string_view name, Schema s) && {
  if (!v_.contains("properties")) v_["properties"] = Value::object();
  v_["properties"][std::string(name)] = std::move(s).value();
  return std::move(*this);
}

Schema&& Schema::req(std::initializer_list<std::string_view> names) && {
  Value list = Value::array();
  for (std::string_view s : names) list.push_back(s);
  return std::move(*this).set("required", std::move(list));
}

Schema text() { return typed("string"); }
Schema integer() { return typed("integer"); }
Schema number() { return typed("number"); }
Schema boolean() { return typed("boolean"); }
Schema object() { return typed("object"); }
Schema array(Schema items) { return typed("array").set("items", std::move(items).value()); }
Schema array() { return typed("array"); }
Schema null_type() { return typed("null"); }

Schema or_null(std::string_view type) {
  Value pair = Value::array();
  pair.push_back(type);
  pair.push_back("null");
  return Schema().set("type", std::move(pair));
}

Schema nullable_array(Schema items) { return or_null("array").set("items", std::move(items).value()); }

Schema ref(std::string_view name) { return Schema().set("$ref", "#/components/schemas/" + std::string(name)); }

// or_null("string") can pair two type names, but a reference has no type to pair, so null becomes
// a second `oneOf` alternative.
Schema ref_or_null(std::string_view name) { return one_of({ref(name), null_type()}); }

Schema one_of(std::initializer_list<Schema> alternatives) {
  Value list = Value::array();
  // Elements of an initializer_list are const, so each is copied before value() can move its JSON
  // out.
  for (const Schema& s : alternatives) list.push_back(Schema(s).value());
  return Schema().set("oneOf", std::move(list));
}

void SchemaMap::add(std::string_view name, Schema s) { v_[std::string(name)] = std::move(s).value(); }

// Taking the group by value lets its schemas be moved out without touching the caller's map,
// unless the caller moved it in.
void SchemaMap::merge(SchemaMap group) {
  for (auto& [name, schema] : group.v_.items()) v_[name] = std::move(schema);
}

}  // namespace corvalith::server::spec
