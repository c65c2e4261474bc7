/*
 * Reads and writes the built-in types through the Deserializer and Serializer interfaces, so the
 * same codecs serve whatever reader or writer stands behind them. Integers are read at 64 bits
 * with their width passed along and then narrowed. A Value takes whatever the input holds, built
 * recursively by a visitor. The container codecs of the header pass their target as an untyped
 * pointer with a function that reads one entry, and the loops here call that function until the
 * input ends or an entry fails.
 */
#include "base/json/codec.hpp"

#include <cmath>

#include "base/json/value.hpp"

namespace corvalith::json {

namespace {

// T and w must name the same width: the cast drops high bits silently, so the range has to be
// settled by the reader, which is told w. On failure out keeps its old value.
template <class T>
Status read_unsigned_as(Deserializer& de, T& out, IntWidth w) {
  std::uint64_t v = 0;
  if (auto s = de.read_unsigned(v, w); !s) return s;
  out = static_cast<T>(v);
  return {};
}

// The signed twin of read_unsigned_as, with the same demand that w match T.
template <class T>
Status read_signed_as(Deserializer& de, T& out, IntWidth w) {
  std::int64_t v = 0;
  if (auto s = de.read_signed(v, w); !s) return s;
  out = static_cast<T>(v);
  return {};
}

// Builds a parsed value from any reader. Objects keep the later of two
// repeated members, as the parsed value holds each key once.
class ValueBuilder final : public Visitor {
 public:
  explicit ValueBuilder(Value& out) : out_(out) {}
  void expecting(std::string& out) const override { out += "any valid JSON value"; }
  Status visit_null() override {
    out_ = nullptr;
    return {};
  }
  Status visit_bool(bool v) override {
    out_ = v;
    return {};
  }
  Status visit_u64(std::uint64_t v) override {
    out_ = v;
    return {};
  }
  Status visit_i64(std::int64_t v) override {
    // Non-negative numbers are stored as unsigned, so 5 becomes the same kind of number whether
    // the reader reports it here or through visit_u64.
    if (v >= 0) {
      out_ = static_cast<std::uint64_t>(v);
    } else {
      out_ = v;
    }
    return {};
  }
  Status visit_f64(double v) override {
    // JSON has no text for NaN or the infinities, so they become null.
    if (std::isfinite(v)) {
      out_ = v;
    } else {
      out_ = nullptr;
    }
    return {};
  }
  Status visit_str(std::string_view v) override {
    out_ = std::string(v);
    return {};
  }
  Status visit_seq(SeqAccess& seq) override {
    out_ = Value::array();
    // The reference points into the array just assigned to out_, so it has to be taken after that
    // assignment.
    auto& a = out_.get_ref<Value::array_t&>();
    for (;;) {
      auto d = seq.next();
      if (!d) return std::unexpected(d.error());
      if (!*d) return {};
      // The element is added first and filled in place. The nested builder writes only inside that
      // element, so the array does not grow while b refers to it. If the element fails, the array
      // is left partly built and the error goes up.
      a.emplace_back();
      ValueBuilder b(a.back());
      if (auto s = (*d)->read_any(b); !s) return s;
    }
  }
  Status visit_map(MapAccess& map) override {
    out_ = Value::object();
    auto& o = out_.get_ref<Value::object_t&>();
    for (;;) {
      std::string_view key;
      auto more = map.next_key(key);
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      // The key is copied before map.value() is called, because the view is valid only until the
      // value is asked for.
      std::string k(key);
      auto d = map.value();
      if (!d) return std::unexpected(d.error());
      // The member is read into a local and inserted once complete, so a member that fails is not
      // added to the object.
      Value v;
      ValueBuilder b(v);
      if (auto s = (*d)->read_any(b); !s) return s;
      o.insert_or_assign(std::move(k), std::move(v));
    }
  }

 private:
  Value& out_;
};

}  // namespace

namespace detail {

namespace {

// Runs the element loop for every vector type. out_ is passed on untouched, and only read_element_
// knows its real type, so the two must come from the same codec.
class ElementReader final : public Visitor {
 public:
  ElementReader(void* out, Status (*read_element)(Deserializer&, void*)) : out_(out), read_element_(read_element) {}
  void expecting(std::string& out) const override { out += "a sequence"; }
  Status visit_seq(SeqAccess& seq) override {
    for (;;) {
      auto d = seq.next();
      if (!d) return std::unexpected(d.error());
      if (!*d) return {};
      if (auto s = read_element_(**d, out_); !s) return s;
    }
  }

 private:
  void* out_;
  Status (*read_element_)(Deserializer&, void*);
};

// Runs the member loop for every map type. It keeps the outer reader as well, since the callback
// needs it to give a position to an error about the key itself, before any value reader exists.
class MemberReader final : public Visitor {
 public:
  MemberReader(Deserializer& de, void* out, ReadMember read_member)
      : de_(de), out_(out), read_member_(read_member) {}
  void expecting(std::string& out) const override { out += "a map"; }
  Status visit_map(MapAccess& map) override {
    for (;;) {
      std::string_view key;
      auto more = map.next_key(key);
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      // The callback has to ask map for the value itself, after it has finished with key.
      if (auto s = read_member_(de_, key, map, out_); !s) return s;
    }
  }

 private:
  Deserializer& de_;
  void* out_;
  ReadMember read_member_;
};

}  // namespace

Status read_elements(Deserializer& de, void* out, Status (*read_element)(Deserializer& de, void* out)) {
  ElementReader r(out, read_element);
  return de.read_seq(r);
}

Status read_members(Deserializer& de, void* out, ReadMember read_member) {
  MemberReader r(de, out, read_member);
  return de.read_map(r);
}

}  // namespace detail

// The index is a place in accepted, aliases included, and not the enumeration value; the caller
// translates it through the form's accepted_value.
Status read_enum_index(Deserializer& de, std::span<const std::string_view> accepted, std::size_t& index) {
  return de.read_enum(accepted, index);
}

Status Codec<bool>::read(Deserializer& de, bool& out) { return de.read_bool(out); }
void Codec<bool>::write(Serializer& s, const bool& v) { s.write_bool(v); }

Status Codec<std::uint8_t>::read(Deserializer& de, std::uint8_t& out) { return read_unsigned_as(de, out, IntWidth::U8); }
void Codec<std::uint8_t>::write(Serializer& s, const std::uint8_t& v) { s.write_u64(v); }
Status Codec<std::uint16_t>::read(Deserializer& de, std::uint16_t& out) { return read_unsigned_as(de, out, IntWidth::U16); }
void Codec<std::uint16_t>::write(Serializer& s, const std::uint16_t& v) { s.write_u64(v); }
Status Codec<std::uint32_t>::read(Deserializer& de, std::uint32_t& out) { return read_unsigned_as(de, out, IntWidth::U32); }
void Codec<std::uint32_t>::write(Serializer& s, const std::uint32_t& v) { s.write_u64(v); }
// unsigned long and unsigned long long are distinct types even where both have 64 bits, and
// std::uint64_t is an alias of one of them depending on the platform. Specialising both covers it
// either way; the signed pair below does the same.
Status Codec<unsigned long>::read(Deserializer& de, unsigned long& out) { return read_unsigned_as(de, out, IntWidth::U64); }
void Codec<unsigned long>::write(Serializer& s, const unsigned long& v) { s.write_u64(v); }
Status Codec<unsigned long long>::read(Deserializer& de, unsigned long long& out) {
  return read_unsigned_as(de, out, IntWidth::U64);
}
void Codec<unsigned long long>::write(Serializer& s, const unsigned long long& v) { s.write_u64(v); }

Status Codec<std::int8_t>::read(Deserializer& de, std::int8_t& out) { return read_signed_as(de, out, IntWidth::I8); }
void Codec<std::int8_t>::write(Serializer& s, const std::int8_t& v) { s.write_i64(v); }
Status Codec<std::int16_t>::read(Deserializer& de, std::int16_t& out) { return read_signed_as(de, out, IntWidth::I16); }
void Codec<std::int16_t>::write(Serializer& s, const std::int16_t& v) { s.write_i64(v); }
Status Codec<std::int32_t>::read(Deserializer& de, std::int32_t& out) { return read_signed_as(de, out, IntWidth::I32); }
void Codec<std::int32_t>::write(Serializer& s, const std::int32_t& v) { s.write_i64(v); }
Status Codec<long>::read(Deserializer& de, long& out) { return read_signed_as(de, out, IntWidth::I64); }
void Codec<long>::write(Serializer& s, const long& v) { s.write_i64(v); }
Status Codec<long long>::read(Deserializer& de, long long& out) { return read_signed_as(de, out, IntWidth::I64); }
void Codec<long long>::write(Serializer& s, const long long& v) { s.write_i64(v); }

Status Codec<float>::read(Deserializer& de, float& out) {
  double v = 0;
  // The flag tells the reader that the target is single precision; the value still arrives as a
  // double and is narrowed here.
  if (auto s = de.read_float(v, true); !s) return s;
  out = static_cast<float>(v);
  return {};
}
// Floats have a write call of their own: widened to double, 0.1f would be 0.10000000149011612.
void Codec<float>::write(Serializer& s, const float& v) { s.write_f32(v); }

Status Codec<double>::read(Deserializer& de, double& out) { return de.read_float(out, false); }
void Codec<double>::write(Serializer& s, const double& v) { s.write_f64(v); }

Status Codec<std::string>::read(Deserializer& de, std::string& out) { return de.read_string(out); }
void Codec<std::string>::write(Serializer& s, const std::string& v) { s.write_string(v); }

// read_any lets the input decide which visit method of the builder runs, so no type is expected
// beforehand.
Status Codec<Value>::read(Deserializer& de, Value& out) {
  ValueBuilder b(out);
  return de.read_any(b);
}
void Codec<Value>::write(Serializer& s, const Value& v) { s.write_value(v); }

}  // namespace corvalith::json
