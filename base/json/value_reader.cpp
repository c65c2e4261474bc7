/*
 * Reads typed data out of an already parsed tree, so a codec can work on a Value as it does on
 * text. A read method checks the node's type, then copies the value out or hands the children to a
 * Visitor through ArraySeq and ObjectMap, which lend a ValueReader for one child at a time. When
 * the visitor returns, leftover children are an error. The tree must stay alive and unchanged
 * during a read.
 */
#include "base/json/value_reader.hpp"

#include <limits>
#include <optional>

#include "base/json/value.hpp"

namespace corvalith::json {

// Doubles give nothing, even whole ones such as 2.0. The unsigned test must come first, because
// is_number_integer is also true for unsigned values, and one such as 9223372036854775808 does not
// fit the result.
std::optional<std::int64_t> whole_number_of(const Value& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

bool number_of(const Value& v, Number& out) {
  switch (v.type()) {
    case Value::value_t::number_unsigned:
      out.kind = Number::Kind::U64;
      out.u = v.get_ref<const Value::number_unsigned_t&>();
      return true;
    case Value::value_t::number_integer: {
      const auto i = v.get_ref<const Value::number_integer_t&>();
      // A signed node may hold a value that is not negative, for instance one built from an int.
      // It becomes U64, so 5 reads the same however it was stored.
      if (i >= 0) {
        out.kind = Number::Kind::U64;
        out.u = static_cast<std::uint64_t>(i);
      } else {
        out.kind = Number::Kind::I64;
        out.i = i;
      }
      return true;
    }
    case Value::value_t::number_float:
      out.kind = Number::Kind::F64;
      out.f = v.get_ref<const Value::number_float_t&>();
      return true;
    default: return false;
  }
}

Unexpected unexpected_of(const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean: return Unexpected::boolean(v.get_ref<const Value::boolean_t&>());
    case Value::value_t::string: return Unexpected::str(v.get_ref<const Value::string_t&>());
    case Value::value_t::array: return Unexpected::seq();
    case Value::value_t::object: return Unexpected::map();
    case Value::value_t::number_unsigned:
    case Value::value_t::number_integer:
    case Value::value_t::number_float: {
      Number n;
      number_of(v, n);
      return n.unexpected();
    }
    default: return Unexpected::null();
  }
}

namespace {

// Lends one reader at a time: next() replaces current_, so the pointer from the previous call must
// no longer be used. A null pointer marks the end, not an error.
class ArraySeq final : public SeqAccess {
 public:
  explicit ArraySeq(const Value::array_t& a) : it_(a.begin()), end_(a.end()) {}
  Result<Deserializer*> next() override {
    if (it_ == end_) return nullptr;
    current_.emplace(*it_++);
    return &*current_;
  }
  bool done() const { return it_ == end_; }

 private:
  Value::array_t::const_iterator it_, end_;
  std::optional<ValueReader> current_;
};

// next_key() comes first and value() after it, since pending_ is null until a key has been taken.
// A value may be left unread, as the iterator has already moved on. The key is a view into the
// tree.
class ObjectMap final : public MapAccess {
 public:
  explicit ObjectMap(const Value::object_t& o) : it_(o.begin()), end_(o.end()) {}
  Result<bool> next_key(std::string_view& key) override {
    if (it_ == end_) return false;
    key = it_->first;
    pending_ = &it_->second;
    ++it_;
    return true;
  }
  Result<Deserializer*> value() override {
    current_.emplace(*pending_);
    return &*current_;
  }
  bool done() const { return it_ == end_; }

 private:
  Value::object_t::const_iterator it_, end_;
  const Value* pending_ = nullptr;
  std::optional<ValueReader> current_;
};

Error wrong(const Value& v, std::string_view expected) { return invalid_type(unexpected_of(v), expected); }

}  // namespace

Status ValueReader::read_bool(bool& out) {
  if (!v_.is_boolean()) return std::unexpected(wrong(v_, "a boolean"));
  out = v_.get_ref<const Value::boolean_t&>();
  return {};
}

Status ValueReader::read_unsigned(std::uint64_t& out, IntWidth w) {
  Number n;
  if (!number_of(v_, n)) return std::unexpected(wrong(v_, width_name(w)));
  return number_to_unsigned(n, w, out);
}

Status ValueReader::read_signed(std::int64_t& out, IntWidth w) {
  Number n;
  if (!number_of(v_, n)) return std::unexpected(wrong(v_, width_name(w)));
  return number_to_signed(n, w, out);
}

// The flag changes only the name in the error; the value is delivered as a double in both cases,
// and integers are accepted.
Status ValueReader::read_float(double& out, bool is_f32) {
  Number n;
  if (!number_of(v_, n)) return std::unexpected(wrong(v_, is_f32 ? "f32" : "f64"));
  out = number_to_float(n);
  return {};
}

Status ValueReader::read_string(std::string& out) {
  if (!v_.is_string()) return std::unexpected(wrong(v_, "a string"));
  out = v_.get_ref<const Value::string_t&>();
  return {};
}

Result<bool> ValueReader::read_null() { return v_.is_null(); }

Status ValueReader::visit_array(Visitor& v) {
  const auto& a = v_.get_ref<const Value::array_t&>();
  ArraySeq seq(a);
  if (auto s = v.visit_seq(seq); !s) return s;
  // A visitor for a pair stops after two elements, so three elements reach this line and report
  // length 3, the full size and not the surplus.
  if (!seq.done()) return std::unexpected(invalid_length(a.size(), "fewer elements in array"));
  return {};
}

Status ValueReader::visit_object(Visitor& v) {
  const auto& o = v_.get_ref<const Value::object_t&>();
  ObjectMap map(o);
  if (auto s = v.visit_map(map); !s) return s;
  if (!map.done()) return std::unexpected(invalid_length(o.size(), "fewer elements in map"));
  return {};
}

// A struct may also come as an array, and the visitor then gets its elements without names.
Status ValueReader::read_struct(Visitor& v) {
  if (v_.is_array()) return visit_array(v);
  if (v_.is_object()) return visit_object(v);
  return std::unexpected(v.wrong_type(unexpected_of(v_)));
}

Status ValueReader::read_seq(Visitor& v) {
  if (v_.is_array()) return visit_array(v);
  return std::unexpected(v.wrong_type(unexpected_of(v_)));
}

Status ValueReader::read_map(Visitor& v) {
  if (v_.is_object()) return visit_object(v);
  return std::unexpected(v.wrong_type(unexpected_of(v_)));
}

namespace {

// Matches exact bytes in order, so a repeated name gives its first index. On failure index keeps
// its value.
Status find_name(std::string_view name, std::span<const std::string_view> names, std::size_t& index) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] == name) {
      index = k;
      return {};
    }
  }
  return std::unexpected(unknown_variant(name, names));
}

}  // namespace

// Accepts a name alone or an object with the name as its one key and null as its value: "A" and
// {"A":null} give the same index. An empty object or one with two keys fails before a name is
// looked up.
Status ValueReader::read_enum(std::span<const std::string_view> names, std::size_t& index) {
  if (v_.is_string()) return find_name(v_.get_ref<const Value::string_t&>(), names, index);
  if (!v_.is_object()) return std::unexpected(wrong(v_, "string or map"));
  const auto& o = v_.get_ref<const Value::object_t&>();
  if (o.size() != 1) return std::unexpected(invalid_value(Unexpected::map(), "map with a single key"));
  if (auto s = find_name(o.begin()->first, names, index); !s) return s;
  const Value& inner = o.begin()->second;
  if (!inner.is_null()) return std::unexpected(wrong(inner, "unit"));
  return {};
}

Status ValueReader::read_identifier(std::span<const std::string_view> names, std::size_t& index) {
  if (!v_.is_string()) return std::unexpected(wrong(v_, "variant identifier"));
  return find_name(v_.get_ref<const Value::string_t&>(), names, index);
}

Status ValueReader::read_any(Visitor& v) {
  switch (v_.type()) {
    case Value::value_t::null: return v.visit_null();
    case Value::value_t::boolean: return v.visit_bool(v_.get_ref<const Value::boolean_t&>());
    case Value::value_t::string: return v.visit_str(v_.get_ref<const Value::string_t&>());
    case Value::value_t::array: return visit_array(v);
    case Value::value_t::object: return visit_object(v);
    case Value::value_t::number_unsigned:
    case Value::value_t::number_integer:
    case Value::value_t::number_float: {
      Number n;
      number_of(v_, n);
      // number_of has already moved non-negative signed values to U64, so visit_i64 receives
      // negative numbers only.
      if (n.kind == Number::Kind::U64) return v.visit_u64(n.u);
      if (n.kind == Number::Kind::I64) return v.visit_i64(n.i);
      return v.visit_f64(n.f);
    }
    default: return v.visit_null();
  }
}

}  // namespace corvalith::json
