// The words the API documents' schemas are written in: a JSON Schema built by
// chaining, so each schema reads as one expression close to its table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "base/json/value.hpp"

namespace corvalith::server::spec {

using json::Value;

class Schema {
 public:
  Schema() : v_(Value::object()) {}
  explicit Schema(Value v) : v_(std::move(v)) {}

  Schema& set(std::string_view key, Value v) &;
  Schema&& set(std::string_view key, Value v) && { return std::move(set(key, std::move(v))); }

  // The chaining words, each one keyword.
  Schema&& desc(std::string_view text) && { return std::move(*this).set("description", text); }
  Schema&& min(std::int64_t n) && { return std::move(*this).set("minimum", n); }
  Schema&& max(std::int64_t n) && { return std::move(*this).set("maximum", n); }
  Schema&& above(std::int64_t n) && { return std::move(*this).set("exclusiveMinimum", n); }
  Schema&& min_len(std::int64_t n) && { return std::move(*this).set("minLength", n); }
  Schema&& max_len(std::int64_t n) && { return std::move(*this).set("maxLength", n); }
  Schema&& min_items(std::int64_t n) && { return std::move(*this).set("minItems", n); }
  Schema&& max_items(std::int64_t n) && { return std::move(*this).set("maxItems", n); }
  Schema&& int64() && { return std::move(*this).set("format", "int64"); }
  Schema&& def(Value v) && { return std::move(*this).set("default", std::move(v)); }
  Schema&& constant(Value v) && { return std::move(*this).set("const", std::move(v)); }
  Schema&& one_of_texts(std::initializer_list<std::string_view> values) && {
    return std::move(*this).one_of_texts(std::span(values.begin(), values.size()));
  }
  Schema&& one_of_texts(std::span<const std::string_view> values) &&;
  Schema&& one_of_numbers(std::initializer_list<std::int64_t> values) &&;
  // An enum of texts that also takes JSON null as its last value.
  Schema&& one_of_texts_or_null(std::initializer_list<std::string_view> values) &&;
  Schema&& prop(std::string_view name, Schema s) &&;
  Schema&& req(std::initializer_list<std::string_view> names) &&;
  Schema&& more(bool allowed) && { return std::move(*this).set("additionalProperties", allowed); }
  Schema&& more(Schema s) && { return std::move(*this).set("additionalProperties", std::move(s).value()); }

  [[nodiscard]] Value value() && { return std::move(v_); }

 private:
  Value v_;
};

[[nodiscard]] Schema text();
[[nodiscard]] Schema integer();
[[nodiscard]] Schema number();
[[nodiscard]] Schema boolean();
[[nodiscard]] Schema object();
[[nodiscard]] Schema array(Schema items);
[[nodiscard]] Schema array();  // no items named
// "type": [type, "null"]
[[nodiscard]] Schema or_null(std::string_view type);
[[nodiscard]] Schema nullable_array(Schema items);
[[nodiscard]] Schema ref(std::string_view name);
[[nodiscard]] Schema ref_or_null(std::string_view name);
[[nodiscard]] Schema one_of(std::initializer_list<Schema> alternatives);
[[nodiscard]] Schema null_type();

// A group of named schemas, as each group builder returns it.
class SchemaMap {
 public:
  SchemaMap() : v_(Value::object()) {}
  void add(std::string_view name, Schema s);
  // Every member of `group` in, a name already here taking the group's schema.
  void merge(SchemaMap group);
  [[nodiscard]] const Value& value() const& { return v_; }
  [[nodiscard]] Value value() && { return std::move(v_); }

 private:
  Value v_;
};

}  // namespace corvalith::server::spec
