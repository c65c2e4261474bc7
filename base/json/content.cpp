/*
 * Keeps any input as a tree of Content nodes and plays it back later as if it were being read for
 * the first time. read_content fills the tree through Builder, which calls it again for each
 * child. ContentReader then answers the Deserializer calls from one node, checking the node's kind
 * before using the matching field. For sequences and maps it hands the visitor a cursor that makes
 * a new ContentReader for each child. The cursors refer to the tree without copying it, so it must
 * outlive the reading.
 */
#include "base/json/content.hpp"

#include <optional>

#include <fmt/format.h>

namespace corvalith::json {

// Describes the held value for error messages, so a mismatch can name what was found.
Unexpected Content::unexpected() const {
  switch (kind) {
    case Kind::Null: return Unexpected::null();
    case Kind::Bool: return Unexpected::boolean(b);
    case Kind::U64: return Unexpected::unsigned_int(u);
    case Kind::I64: return Unexpected::signed_int(i);
    case Kind::F64: return Unexpected::floating(f);
    case Kind::String: return Unexpected::str(s);
    case Kind::Seq: return Unexpected::seq();
    case Kind::Map: return Unexpected::map();
  }
  // Reached only if kind holds none of the listed values.
  return {};
}

namespace {

// Sets kind and the one field that goes with it, leaving the others alone. Sequences and maps are
// appended to without being cleared first, so the target should be a fresh Content.
class Builder final : public Visitor {
 public:
  explicit Builder(Content& out) : out_(out) {}
  void expecting(std::string& out) const override { out += "any value"; }
  Status visit_null() override {
    out_.kind = Content::Kind::Null;
    return {};
  }
  Status visit_bool(bool v) override {
    out_.kind = Content::Kind::Bool;
    out_.b = v;
    return {};
  }
  Status visit_u64(std::uint64_t v) override {
    out_.kind = Content::Kind::U64;
    out_.u = v;
    return {};
  }
  Status visit_i64(std::int64_t v) override {
    out_.kind = Content::Kind::I64;
    out_.i = v;
    return {};
  }
  Status visit_f64(double v) override {
    out_.kind = Content::Kind::F64;
    out_.f = v;
    return {};
  }
  Status visit_str(std::string_view v) override {
    out_.kind = Content::Kind::String;
    out_.s.assign(v.data(), v.size());
    return {};
  }
  Status visit_seq(SeqAccess& seq) override {
    out_.kind = Content::Kind::Seq;
    for (;;) {
      auto d = seq.next();
      if (!d) return std::unexpected(d.error());
      if (!*d) return {};
      // The child is filled in place. The recursive call touches only the child's own subtree, so
      // this vector does not grow while elem is in use.
      auto& elem = out_.seq.emplace_back();
      if (auto s = read_content(**d, elem); !s) return s;
    }
  }
  Status visit_map(MapAccess& map) override {
    out_.kind = Content::Kind::Map;
    for (;;) {
      std::string_view key;
      auto more = map.next_key(key);
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      // Entries keep input order and repeated keys: {"a":1,"a":2} stays two entries, and whoever
      // reads the tree decides what a repeat means. The key is copied here, before value() may end
      // the life of the view.
      auto& entry = out_.map.emplace_back(std::string(key), Content{});
      auto d = map.value();
      if (!d) return std::unexpected(d.error());
      if (auto s = read_content(**d, entry.second); !s) return s;
    }
  }

 private:
  Content& out_;
};

// Walks the elements, with at_ counting those handed out. One reader is reused, so the pointer
// from next() holds only until the next call.
class ContentSeq final : public SeqAccess {
 public:
  explicit ContentSeq(const std::vector<Content>& v) : v_(v) {}
  Result<Deserializer*> next() override {
    // A null pointer marks the end, as distinct from an error.
    if (at_ == v_.size()) return nullptr;
    current_.emplace(v_[at_++]);
    return &*current_;
  }
  std::size_t count() const { return at_; }
  std::size_t remaining() const { return v_.size() - at_; }

 private:
  const std::vector<Content>& v_;
  std::size_t at_ = 0;
  std::optional<ContentReader> current_;
};

class ContentMap final : public MapAccess {
 public:
  explicit ContentMap(const std::vector<std::pair<std::string, Content>>& m) : m_(m) {}
  Result<bool> next_key(std::string_view& key) override {
    if (at_ == m_.size()) return false;
    key = m_[at_].first;
    ++at_;
    return true;
  }
  Result<Deserializer*> value() override {
    // next_key has already moved at_ past the entry, hence the minus one. A call before next_key
    // has returned true would index out of range.
    current_.emplace(m_[at_ - 1].second);
    return &*current_;
  }
  std::size_t count() const { return at_; }
  std::size_t remaining() const { return m_.size() - at_; }

 private:
  const std::vector<std::pair<std::string, Content>>& m_;
  std::size_t at_ = 0;
  std::optional<ContentReader> current_;
};

Error wrong(const Content& c, std::string_view expected) { return invalid_type(c.unexpected(), expected); }

std::string elements(std::size_t n, std::string_view where) {
  // Gives "1 element in map" but "2 elements in sequence".
  return fmt::format("{} element{} in {}", n, n == 1 ? "" : "s", where);
}

// A linear, exact match; index is the position in names and is left alone when nothing matches.
Status find_name(std::string_view name, std::span<const std::string_view> names, std::size_t& index) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] == name) {
      index = k;
      return {};
    }
  }
  return std::unexpected(unknown_variant(name, names));
}

bool as_number(const Content& c, Number& n) {
  switch (c.kind) {
    case Content::Kind::U64: n.kind = Number::Kind::U64; n.u = c.u; return true;
    case Content::Kind::I64: n.kind = Number::Kind::I64; n.i = c.i; return true;
    case Content::Kind::F64: n.kind = Number::Kind::F64; n.f = c.f; return true;
    default: return false;
  }
}

}  // namespace

Status read_content(Deserializer& de, Content& out) {
  Builder b(out);
  return de.read_any(b);
}

Status ContentReader::read_bool(bool& out) {
  if (c_.kind != Content::Kind::Bool) return std::unexpected(wrong(c_, "a boolean"));
  out = c_.b;
  return {};
}

Status ContentReader::read_unsigned(std::uint64_t& out, IntWidth w) {
  // Only integers reach an integer member; a float is the wrong type.
  if (c_.kind != Content::Kind::U64 && c_.kind != Content::Kind::I64) return std::unexpected(wrong(c_, width_name(w)));
  Number n;
  // The result can be ignored, as the check above admits only kinds that as_number converts.
  as_number(c_, n);
  return number_to_unsigned(n, w, out);
}

Status ContentReader::read_signed(std::int64_t& out, IntWidth w) {
  // U64 is accepted for a signed target too, because Builder keeps a number in whichever kind the
  // reader reported.
  if (c_.kind != Content::Kind::U64 && c_.kind != Content::Kind::I64) return std::unexpected(wrong(c_, width_name(w)));
  Number n;
  as_number(c_, n);
  return number_to_signed(n, w, out);
}

Status ContentReader::read_float(double& out, bool is_f32) {
  Number n;
  // Integers are accepted here, so 3 can fill a floating-point member. is_f32 changes only the
  // name in the error; narrowing is left to the caller.
  if (!as_number(c_, n)) return std::unexpected(wrong(c_, is_f32 ? "f32" : "f64"));
  out = number_to_float(n);
  return {};
}

Status ContentReader::read_string(std::string& out) {
  if (c_.kind != Content::Kind::String) return std::unexpected(wrong(c_, "a string"));
  out = c_.s;
  return {};
}

// Looks without consuming, so after false the caller can read the same value with another call, as
// the optional codecs do.
Result<bool> ContentReader::read_null() { return c_.kind == Content::Kind::Null; }

Status ContentReader::visit_seq(Visitor& v) {
  ContentSeq seq(c_.seq);
  if (auto s = v.visit_seq(seq); !s) return s;
  // A visitor may succeed without taking everything, and leftovers are an error. If it takes 2 of
  // 3 elements, count is 2 and remaining 1, so the message reports length 3 against "2 elements in
  // sequence".
  if (seq.remaining() != 0)
    return std::unexpected(invalid_length(seq.count() + seq.remaining(), elements(seq.count(), "sequence")));
  return {};
}

Status ContentReader::visit_map(Visitor& v) {
  ContentMap map(c_.map);
  if (auto s = v.visit_map(map); !s) return s;
  if (map.remaining() != 0)
    return std::unexpected(invalid_length(map.count() + map.remaining(), elements(map.count(), "map")));
  return {};
}

Status ContentReader::read_struct(Visitor& v) {
  // A record may come as an array of its members in order or as an object; the visitor sees which
  // by the method called.
  if (c_.kind == Content::Kind::Seq) return visit_seq(v);
  if (c_.kind == Content::Kind::Map) return visit_map(v);
  return std::unexpected(v.wrong_type(c_.unexpected()));
}

Status ContentReader::read_seq(Visitor& v) {
  if (c_.kind == Content::Kind::Seq) return visit_seq(v);
  return std::unexpected(v.wrong_type(c_.unexpected()));
}

Status ContentReader::read_map(Visitor& v) {
  if (c_.kind == Content::Kind::Map) return visit_map(v);
  return std::unexpected(v.wrong_type(c_.unexpected()));
}

Status ContentReader::read_identifier(std::span<const std::string_view> names, std::size_t& index) {
  if (c_.kind == Content::Kind::String) return find_name(c_.s, names, index);
  if (c_.kind == Content::Kind::U64) {
    // A number selects by position: with 3 names, 0 to 2 are accepted and 3 is refused. A number
    // held as I64 falls through to the type error, whatever its value.
    if (c_.u < names.size()) {
      index = static_cast<std::size_t>(c_.u);
      return {};
    }
    return std::unexpected(
        invalid_value(c_.unexpected(), fmt::format("variant index 0 <= i < {}", names.size())));
  }
  return std::unexpected(wrong(c_, "variant identifier"));
}

Status ContentReader::read_enum(std::span<const std::string_view> names, std::size_t& index) {
  if (c_.kind == Content::Kind::String) return find_name(c_.s, names, index);
  if (c_.kind != Content::Kind::Map) return std::unexpected(wrong(c_, "string or map"));
  // Besides plain text, an enumeration may be a map whose single key is the name, such as
  // {"A":null}. An empty map or one with two keys is refused.
  if (c_.map.size() != 1) return std::unexpected(invalid_value(Unexpected::map(), "map with a single key"));
  if (auto s = find_name(c_.map[0].first, names, index); !s) return s;
  const Content& inner = c_.map[0].second;
  // These names carry no data, so the value under the key must be null or an empty object. index
  // is already set by then, so it may have changed even when this check fails.
  const bool unit = inner.kind == Content::Kind::Null || (inner.kind == Content::Kind::Map && inner.map.empty());
  if (!unit) return std::unexpected(wrong(inner, "unit"));
  return {};
}

// Replays the node as the visitor call that its kind stands for; nested values follow through the
// cursors.
Status ContentReader::read_any(Visitor& v) {
  switch (c_.kind) {
    case Content::Kind::Null: return v.visit_null();
    case Content::Kind::Bool: return v.visit_bool(c_.b);
    case Content::Kind::U64: return v.visit_u64(c_.u);
    case Content::Kind::I64: return v.visit_i64(c_.i);
    case Content::Kind::F64: return v.visit_f64(c_.f);
    case Content::Kind::String: return v.visit_str(c_.s);
    case Content::Kind::Seq: return visit_seq(v);
    case Content::Kind::Map: return visit_map(v);
  }
  return v.visit_null();
}

}  // namespace corvalith::json
