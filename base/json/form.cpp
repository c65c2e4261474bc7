/*
 * Reads and writes records through tables of member offsets and type-erased operations, so the
 * loops over members are written once for all record types. RecordTable::read wraps the target in
 * a Reader, and the Deserializer calls back its visit_map or visit_seq, which fill the members in
 * place; a failed read therefore leaves the target partly filled. For tagged unions, read_tagged
 * finds the variant's index and sets the remaining members aside in a Content that can be read
 * afterwards.
 */
#include "base/json/form.hpp"

#include <bitset>
#include <cstring>

#include <fmt/format.h>

#include "base/json/value.hpp"

namespace corvalith::json::detail {

// Takes variable arguments because a type such as a map has commas at which the preprocessor would
// split it.
#define CORVALITH_JSON_MEMBER_OPS(...)                                        \
  template bool skip_member<__VA_ARGS__>(unsigned, const void*, const void*);  \
  template Status read_member<__VA_ARGS__>(Deserializer&, void*);             \
  template void write_member<__VA_ARGS__>(Serializer&, const void*)
CORVALITH_JSON_COMMON_MEMBERS(CORVALITH_JSON_MEMBER_OPS);
#undef CORVALITH_JSON_MEMBER_OPS

std::string with_elements(std::string_view expecting, std::size_t n) {
  return fmt::format("{} with {} element{}", expecting, n, n == 1 ? "" : "s");
}

std::string struct_expecting(std::string_view name) { return fmt::format("struct {}", name); }

std::string union_expecting(std::string_view name) { return fmt::format("internally tagged enum {}", name); }

std::string variant_expecting(std::string_view union_name, std::string_view record_name) {
  return fmt::format("struct variant {}::{}", union_name, record_name);
}

namespace {

using Rest = std::map<std::string, Value>;

// Offsets count bytes, hence the cast to char, and must belong to the type the record really has.
void* at(void* record, std::size_t offset) { return static_cast<char*>(record) + offset; }
const void* at(const void* record, std::size_t offset) { return static_cast<const char*>(record) + offset; }

// Reads the value of the member `key` just read from `map` into `rest`.
Status read_rest_member(MapAccess& map, std::string_view key, Rest& rest) {
  // The key is the reader's until the value is asked for.
  std::string name(key);
  auto d = map.value();
  if (!d) return std::unexpected(d.error());
  Value v;
  if (auto s = Codec<Value>::read(**d, v); !s) return s;
  // A repeated key keeps its last value here, whereas a repeated named member is an error.
  rest.insert_or_assign(std::move(name), std::move(v));
  return {};
}

}  // namespace

RecordTable::RecordTable(std::string_view name) : name_(name), expecting_(struct_expecting(name)) {}

// The two lists run in parallel: an index found in names_ is used in members_, so both must grow
// together.
void RecordTable::add(const Member& m) {
  members_.push_back(m);
  names_.push_back(m.name);
}

class RecordTable::Reader final : public Visitor {
 public:
  // Keeps only a reference and views, so the table and the expected text must outlive the read.
  Reader(const RecordTable& table, void* out, std::string_view expecting)
      : table_(table), out_(out), expecting_(expecting) {}

  void expecting(std::string& out) const override { out += expecting_; }

  Status visit_map(MapAccess& map) override {
    const auto& members = table_.members_;
    // One flag per member, so a table read from an object can hold at most 256 members.
    std::bitset<256> seen;
    for (;;) {
      std::string_view key;
      auto more = map.next_key(key);
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      const int k = find(key);
      if (k < 0) {
        // Refusal comes before collecting: a table that denies unknown members does so even if it
        // has a rest map.
        if (table_.deny_unknown_) return std::unexpected(unknown_field(key, table_.names_));
        if (table_.rest_ >= 0) {
          auto& rest = *static_cast<Rest*>(at(out_, static_cast<std::size_t>(table_.rest_)));
          if (auto s = read_rest_member(map, key, rest); !s) return s;
          continue;
        }
        auto d = map.value();
        if (!d) return std::unexpected(d.error());
        // An unwanted value still has to be passed over to bring the reader to the next key.
        if (auto s = (*d)->skip(); !s) return s;
        continue;
      }
      const auto& m = members[static_cast<std::size_t>(k)];
      // Flags go by member and not by spelling, so a member given once by name and once by its
      // also_read_as counts as a duplicate.
      if (seen[static_cast<std::size_t>(k)]) return std::unexpected(duplicate_field(m.name));
      seen[static_cast<std::size_t>(k)] = true;
      auto d = map.value();
      if (!d) return std::unexpected(d.error());
      if (auto s = m.ops->read(**d, at(out_, m.offset)); !s) return s;
    }
    // An optional member that did not appear is left as it was in the target on entry.
    for (std::size_t k = 0; k < members.size(); ++k) {
      const auto& m = members[k];
      const bool optional = table_.all_default_ || (m.flags & kDefault) || m.optional_type;
      if (!seen[k] && !optional) return std::unexpected(missing_field(m.name));
    }
    return {};
  }

  Status visit_seq(SeqAccess& seq) override {
    // Elements of an array have no keys under which the rest map could store them.
    if (table_.rest_ >= 0) return std::unexpected(wrong_type(Unexpected::seq()));
    const auto& members = table_.members_;
    for (std::size_t k = 0; k < members.size(); ++k) {
      const auto& m = members[k];
      auto d = seq.next();
      if (!d) return std::unexpected(d.error());
      if (!*d) {
        // Being of an optional type is not enough here, unlike in an object. The loop goes on past
        // the end, so a later required member still fails: with two required members and one
        // element, the error is length 1 against 2 elements.
        if (table_.all_default_ || (m.flags & kDefault)) continue;
        return std::unexpected(invalid_length(k, with_elements(expecting_, members.size())));
      }
      if (auto s = m.ops->read(**d, at(out_, m.offset)); !s) return s;
    }
    return {};
  }

 private:
  // Names are searched before alternative spellings, so a key that is one member's name and
  // another's also_read_as goes to the first. Answers -1 if neither matches.
  int find(std::string_view key) const {
    const auto& names = table_.names_;
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (names[k].size() == key.size() && std::memcmp(names[k].data(), key.data(), key.size()) == 0)
        return static_cast<int>(k);
    }
    const auto& members = table_.members_;
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (!members[k].also_read_as.empty() && members[k].also_read_as == key) return static_cast<int>(k);
    }
    return -1;
  }

  const RecordTable& table_;
  void* out_;
  std::string_view expecting_;
};

Status RecordTable::read(Deserializer& de, void* out, std::string_view expecting) const {
  Reader r(*this, out, expecting);
  // Collecting unknown members needs keys, so such a record is read as a map and not as a struct,
  // which could also be an array.
  if (rest_ >= 0) return de.read_map(r);
  return de.read_struct(r);
}

void RecordTable::write(Serializer& s, const void* v, const void* fresh) const {
  s.begin_object();
  write_members(s, v, fresh);
  s.end_object();
}

// Writes no braces: the caller must have an object open, and can add keys of its own to it, such
// as a union's tag.
void RecordTable::write_members(Serializer& s, const void* v, const void* fresh) const {
  for (const auto& m : members_) {
    const void* member = at(v, m.offset);
    // The same offset is applied to both records, so `fresh` must have the same type as `v`.
    if (m.ops->skip(m.flags, member, at(fresh, m.offset))) continue;
    s.key(m.name);
    m.ops->write(s, member);
  }
  // Collected members follow the named ones on the same level, in key order.
  if (rest_ >= 0) {
    for (const auto& [k, e] : *static_cast<const Rest*>(at(v, static_cast<std::size_t>(rest_)))) {
      s.key(k);
      s.write_value(e);
    }
  }
}

namespace {

// Finds the tag among an object's members (or first in an array) and sets
// the other members aside.
class TaggedReader final : public Visitor {
 public:
  TaggedReader(std::string_view tag, std::span<const std::string_view> names, std::string_view expecting,
               std::size_t& index, Content& content)
      : index_(index), content_(content), tag_(tag), names_(names), expecting_(expecting) {}

  void expecting(std::string& out) const override { out += expecting_; }

  Status visit_map(MapAccess& map) override {
    bool have_tag = false;
    // Set before any member is read, so an object holding just the tag yields an empty map and not
    // a null.
    content_.kind = Content::Kind::Map;
    for (;;) {
      std::string_view key;
      auto more = map.next_key(key);
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      // The tag may stand anywhere: in {"attempt":3,"state":"retry"} attempt is buffered before
      // the variant is known.
      if (key == tag_) {
        if (have_tag) return std::unexpected(duplicate_field(tag_));
        auto d = map.value();
        if (!d) return std::unexpected(d.error());
        if (auto s = (*d)->read_identifier(names_, index_); !s) return s;
        have_tag = true;
        continue;
      }
      // The key is copied before the value is asked for. The reference stays valid meanwhile,
      // because read_content fills this entry and does not grow the vector holding it.
      auto& entry = content_.map.emplace_back(std::string(key), Content{});
      auto d = map.value();
      if (!d) return std::unexpected(d.error());
      if (auto s = read_content(**d, entry.second); !s) return s;
    }
    if (!have_tag) return std::unexpected(missing_field(tag_));
    return {};
  }

  Status visit_seq(SeqAccess& seq) override {
    // An array has no keys, so the tag must come first: ["link","retry",3] leaves ["retry",3] in
    // the content.
    auto first = seq.next();
    if (!first) return std::unexpected(first.error());
    if (!*first) return std::unexpected(missing_field(tag_));
    if (auto s = (*first)->read_identifier(names_, index_); !s) return s;
    content_.kind = Content::Kind::Seq;
    for (;;) {
      auto d = seq.next();
      if (!d) return std::unexpected(d.error());
      if (!*d) return {};
      auto& elem = content_.seq.emplace_back();
      if (auto s = read_content(**d, elem); !s) return s;
    }
  }

 private:
  std::size_t& index_;
  Content& content_;
  std::string_view tag_;
  std::span<const std::string_view> names_;
  std::string_view expecting_;
};

}  // namespace

// `content` should come in empty, since members are appended to it. A scalar ends in the visitor's
// default refusal, with `expecting` as the expected text.
Status read_tagged(Deserializer& de, std::string_view tag, std::span<const std::string_view> names,
                   std::string_view expecting, std::size_t& index, Content& content) {
  TaggedReader r(tag, names, expecting, index, content);
  return de.read_any(r);
}

// Leftover members of an object are tolerated, leftover array elements are not: ["up",1] leaves
// one element and fails with length 1.
Status check_unit_variant(const Content& c) {
  if (c.kind == Content::Kind::Seq && !c.seq.empty())
    return std::unexpected(invalid_length(c.seq.size(), "0 elements in sequence"));
  return {};
}

}  // namespace corvalith::json::detail
