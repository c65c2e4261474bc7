// AMF0, the value encoding of RTMP commands and stream metadata: numbers,
// booleans, texts, objects and arrays. Reading is bounded: nesting stops at
// a fixed depth and every length is checked against what is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive::amf0 {

inline constexpr std::size_t kMaxDepth = 32;

struct Property;

// An object's properties in their order; an ECMA array is written as one too.
struct Object {
  std::vector<Property> properties;
  bool ecma_array = false;
  bool operator==(const Object&) const;
};

struct Undefined {
  bool operator==(const Undefined&) const = default;
};

struct Value;
struct StrictArray {
  std::vector<Value> items;
  bool operator==(const StrictArray&) const;
};

struct Date {
  double ms = 0;
  bool operator==(const Date&) const = default;
};

struct Value {
  std::variant<std::nullptr_t, Undefined, double, bool, std::string, Object, StrictArray, Date> v;
  bool operator==(const Value&) const = default;

  [[nodiscard]] const std::string* text() const { return std::get_if<std::string>(&v); }
  [[nodiscard]] std::optional<double> number() const {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
  }
  [[nodiscard]] const Object* object() const { return std::get_if<Object>(&v); }
};

struct Property {
  std::string name;
  Value value;
  bool operator==(const Property&) const = default;
};

// The first property of that name.
[[nodiscard]] const Value* find(const Object& object, std::string_view name);

struct DecodeError {
  std::string what;  // "a text runs past the end", ...
};

// Every value in the bytes, in order.
[[nodiscard]] std::expected<std::vector<Value>, DecodeError> decode_all(ByteView bytes);

void encode(Bytes& out, const Value& value);
[[nodiscard]] Value text(std::string s);
[[nodiscard]] Value number(double d);
[[nodiscard]] Value object(std::vector<Property> properties);

}  // namespace corvalith::golive::amf0
