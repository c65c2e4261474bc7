// Describing records, enumerations and tagged unions: one description per
// type, in the .cpp beside it; every reader and writer of the type uses it.
//
//   CORVALITH_JSON_RECORD_FORM(Rec, "Rec",
//       json::field("a", &Rec::a),                        // required
//       json::field("b", &Rec::b, json::kDefault),        // absent: the default
//       json::field("c", &Rec::c, json::kSkipNone),       // std::optional, left out when empty
//       json::field("d", &Rec::d, json::kDefault | json::kSkipDefault),
//       json::field_also_read_as("e", "old_e", &Rec::e));  // read as "e" or "old_e"
//
// Absent members with kDefault keep the value a default-constructed record
// has, so defaults live in the struct's member initialisers. A std::optional
// member reads absent and null alike as empty. Record options may come first:
// json::kAllDefault (every member may be absent or cut off an array),
// json::kDenyUnknown (other members are refused), json::rest(&T::others) (other
// members kept in a std::map<std::string, Value>; no array form then).
//
//   CORVALITH_JSON_ENUM_FORM(Color, "red", "green", "dark_blue");
//
//   CORVALITH_JSON_UNION_FORM(Shape, "Shape", json::tag("type"),
//       json::alt<Circle>("circle"), json::alt<Rect>("rect"), json::alt<Empty>("empty"));
//
// A union is a struct deriving from std::variant of records
// (`struct Shape : std::variant<Circle, Rect, Empty> { using variant::variant; };`);
// alternatives without members (or without a form) are its unit variants. The tag may stand anywhere in the object, the
// array form has the tag first, and the tag is written first.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/codec.hpp"
#include "base/json/content.hpp"

namespace corvalith::json {

inline constexpr unsigned kRequired = 0;
inline constexpr unsigned kDefault = 1;       // may be absent: keeps the default value
inline constexpr unsigned kSkipNone = 2;      // written only when the optional holds a value
inline constexpr unsigned kSkipEmpty = 4;     // written only when the text or container is not empty
inline constexpr unsigned kSkipFalse = 8;     // written only when true
inline constexpr unsigned kSkipDefault = 16;  // written only when it differs from the default

template <class T, class M>
struct Field {
  std::string_view name;
  M T::*member;
  unsigned flags;
  std::string_view also_read_as;  // an older name read as this member (empty: none)
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member, unsigned flags = kRequired) {
  return {name, member, flags, {}};
}
// A member read under either name and written under the first; giving both is
// a duplicate of the first.
template <class T, class M>
constexpr Field<T, M> field_also_read_as(std::string_view name, std::string_view older, M T::*member,
                                         unsigned flags = kRequired) {
  return {name, member, flags, older};
}

struct AllDefault {};
struct DenyUnknown {};
inline constexpr AllDefault kAllDefault{};
inline constexpr DenyUnknown kDenyUnknown{};

template <class T>
struct Rest {
  std::map<std::string, Value> T::*member;
};
template <class T>
constexpr Rest<T> rest(std::map<std::string, Value> T::*member) {
  return {member};
}

namespace detail {

template <class X>
struct IsField : std::false_type {};
template <class T, class M>
struct IsField<Field<T, M>> : std::true_type {};

// Whether == really compiles: the standard containers declare it for any
// element type, so look inside them.
template <class M>
struct EqComparable : std::bool_constant<std::equality_comparable<M>> {};
template <class M, class A>
struct EqComparable<std::vector<M, A>> : EqComparable<M> {};
template <class M>
struct EqComparable<std::optional<M>> : EqComparable<M> {};
template <class K, class M, class C, class A>
struct EqComparable<std::map<K, M, C, A>> : std::conjunction<EqComparable<K>, EqComparable<M>> {};

template <class M>
bool skip_member(unsigned flags, const void* member, const void* fresh) {
  const M& m = *static_cast<const M*>(member);
  if constexpr (IsOptional<M>::value) {
    if ((flags & kSkipNone) && !m.has_value()) return true;
  }
  if constexpr (requires { m.empty(); }) {
    if ((flags & kSkipEmpty) && m.empty()) return true;
  }
  if constexpr (std::is_same_v<M, bool>) {
    if ((flags & kSkipFalse) && !m) return true;
  }
  // kSkipDefault needs a member type with ==; without one it never skips.
  if constexpr (EqComparable<M>::value) {
    if ((flags & kSkipDefault) && m == *static_cast<const M*>(fresh)) return true;
  }
  return false;
}

template <class M>
Status read_member(Deserializer& de, void* member) {
  return Codec<M>::read(de, *static_cast<M*>(member));
}

template <class M>
void write_member(Serializer& s, const void* member) {
  Codec<M>::write(s, *static_cast<const M*>(member));
}

// What walking a record needs of one member type. A record's members stand in
// a table walked by code compiled once (form.cpp), so a record brings only
// these three small functions per member type, not a reader of its own.
struct MemberOps {
  Status (*read)(Deserializer& de, void* member);
  void (*write)(Serializer& s, const void* member);
  bool (*skip)(unsigned flags, const void* member, const void* fresh);
};

template <class M>
inline constexpr MemberOps kMemberOps{&read_member<M>, &write_member<M>, &skip_member<M>};

// The member types most records hold: their functions are compiled once, in form.cpp.
#define CORVALITH_JSON_COMMON_MEMBERS(X) \
  X(bool); \
  X(std::uint8_t); \
  X(std::uint16_t); \
  X(std::uint32_t); \
  X(std::uint64_t); \
  X(std::int32_t); \
  X(std::int64_t); \
  X(float); \
  X(double); \
  X(std::string); \
  X(Value); \
  X(std::optional<bool>); \
  X(std::optional<std::uint32_t>); \
  X(std::optional<std::uint64_t>); \
  X(std::optional<std::int64_t>); \
  X(std::optional<double>); \
  X(std::optional<std::string>); \
  X(std::vector<std::string>); \
  X(std::map<std::string, std::string>)
#define CORVALITH_JSON_EXTERN_MEMBER_OPS(...)                                            \
  extern template bool skip_member<__VA_ARGS__>(unsigned, const void*, const void*);  \
  extern template Status read_member<__VA_ARGS__>(Deserializer&, void*);             \
  extern template void write_member<__VA_ARGS__>(Serializer&, const void*)
CORVALITH_JSON_COMMON_MEMBERS(CORVALITH_JSON_EXTERN_MEMBER_OPS);
#undef CORVALITH_JSON_EXTERN_MEMBER_OPS

// The texts of the forms' messages, and the members a record keeps in its
// rest, out of line: every record form shares them.
std::string with_elements(std::string_view expecting, std::size_t n);
std::string struct_expecting(std::string_view name);
std::string union_expecting(std::string_view name);
std::string variant_expecting(std::string_view union_name, std::string_view record_name);

// A record's description without its types: members by their place in the
// record. The record itself is reached through `void*`, the members at their
// offsets from it.
class RecordTable {
 public:
  struct Member {
    std::string_view name;
    unsigned flags;
    bool optional_type;  // std::optional and the like: absent reads as empty
    std::size_t offset;
    const MemberOps* ops;
    std::string_view also_read_as;
  };

  explicit RecordTable(std::string_view name);

  void add(const Member& m);
  void set_all_default() { all_default_ = true; }
  void set_deny_unknown() { deny_unknown_ = true; }
  void set_rest(std::size_t offset) { rest_ = static_cast<std::ptrdiff_t>(offset); }

  Status read(Deserializer& de, void* out, std::string_view expecting) const;
  // `fresh` is a default-constructed record, for kSkipDefault.
  void write(Serializer& s, const void* v, const void* fresh) const;
  void write_members(Serializer& s, const void* v, const void* fresh) const;

  std::size_t size() const { return members_.size(); }
  std::string_view name() const { return name_; }
  const std::string& expecting() const { return expecting_; }

 private:
  class Reader;

  std::string_view name_;
  std::string expecting_;
  bool all_default_ = false;
  bool deny_unknown_ = false;
  std::ptrdiff_t rest_ = -1;  // the offset of the rest member, if there is one
  std::vector<Member> members_;
  std::vector<std::string_view> names_;
};

template <class T>
class RecordFormImpl final : public RecordForm<T> {
 public:
  template <class... Args>
  explicit RecordFormImpl(std::string_view name, const Args&... args) : table_(name) {
    static_assert((0 + ... + IsField<Args>::value) <= 256, "a record holds at most 256 members");
    (note(args), ...);
  }
  RecordFormImpl(const RecordFormImpl&) = delete;
  RecordFormImpl& operator=(const RecordFormImpl&) = delete;

  Status read(Deserializer& de, T& out) const override { return table_.read(de, &out, table_.expecting()); }
  Status read_as(Deserializer& de, T& out, std::string_view expecting) const override {
    return table_.read(de, &out, expecting);
  }
  void write(Serializer& s, const T& v) const override { table_.write(s, &v, &fresh_); }
  void write_members(Serializer& s, const T& v) const override { table_.write_members(s, &v, &fresh_); }
  std::size_t member_count() const override { return table_.size(); }
  std::string_view name() const override { return table_.name(); }

 private:
  template <class P>
  std::size_t offset_of(const P& p) const {
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&p) - reinterpret_cast<const char*>(&fresh_));
  }

  void note(AllDefault) { table_.set_all_default(); }
  void note(DenyUnknown) { table_.set_deny_unknown(); }
  void note(const Rest<T>& r) { table_.set_rest(offset_of(fresh_.*(r.member))); }
  template <class B, class M>
  void note(const Field<B, M>& f) {
    table_.add({f.name, f.flags, IsOptional<M>::value, offset_of(fresh_.*(f.member)), &kMemberOps<M>, f.also_read_as});
  }

  // Also where the members' offsets are measured.
  const T fresh_{};
  RecordTable table_;
};

}  // namespace detail

template <class T, class... Args>
detail::RecordFormImpl<T> make_record(std::string_view name, Args... args) {
  return detail::RecordFormImpl<T>(name, args...);
}

// ---- tagged unions ----

struct Tag {
  std::string_view name;
};
constexpr Tag tag(std::string_view name) { return {name}; }

template <class A>
struct Alt {
  std::string_view name;
  bool newtype = false;
};
// A variant whose members are listed in the union: messages say
// "struct variant Shape::Circle".
template <class A>
constexpr Alt<A> alt(std::string_view name) {
  return {name};
}
// A variant that wraps a record of its own: messages name that record.
template <class A>
constexpr Alt<A> newtype_alt(std::string_view name) {
  return {name, true};
}

namespace detail {

// Reads a tagged union's tag (its index among `names`) and sets the other
// members aside in `content`, for the variant's own form to read.
Status read_tagged(Deserializer& de, std::string_view tag, std::span<const std::string_view> names,
                   std::string_view expecting, std::size_t& index, Content& content);
// A variant without members takes any members, but no further array elements.
Status check_unit_variant(const Content& c);

template <class U, class... As>
class UnionFormImpl final : public UnionForm<U> {
 public:
  static constexpr std::size_t N = sizeof...(As);

  UnionFormImpl(std::string_view name, Tag tag, std::array<std::string_view, N> names, std::array<bool, N> newtype)
      : name_(name),
        tag_(tag.name),
        names_(names),
        newtype_(newtype),
        expecting_(union_expecting(name)) {}

  Status read(Deserializer& de, U& out) const override {
    std::size_t index = 0;
    Content content;
    if (auto s = read_tagged(de, tag_, names_, expecting_, index, content); !s) return s;
    return read_variant(index, content, out, std::index_sequence_for<As...>{});
  }

  void write(Serializer& s, const U& v) const override {
    const auto& base = static_cast<const std::variant<As...>&>(v);
    s.begin_object();
    s.key(tag_);
    s.write_string(names_[base.index()]);
    std::visit([&](const auto& a) { write_alt(s, a); }, base);
    s.end_object();
  }

 private:
  template <class A>
  static void write_alt(Serializer& s, const A& a) {
    if constexpr (HasRecordForm<A>) record_form<A>().write_members(s, a);
  }

  template <std::size_t... I>
  Status read_variant(std::size_t index, const Content& c, U& out, std::index_sequence<I...>) const {
    Status result;
    ((index == I ? (result = read_alt<I>(c, out), true) : false) || ...);
    return result;
  }

  template <std::size_t I>
  Status read_alt(const Content& c, U& out) const {
    using A = std::variant_alternative_t<I, std::variant<As...>>;
    A a{};
    bool unit = true;
    if constexpr (HasRecordForm<A>) {
      const auto& form = record_form<A>();
      if (form.member_count() > 0) {
        unit = false;
        ContentReader reader(c);
        if (newtype_[I]) {
          if (auto s = form.read(reader, a); !s) return s;
        } else {
          // Messages name the variant after its record: "struct variant Shape::Circle".
          const auto expecting = variant_expecting(name_, form.name());
          if (auto s = form.read_as(reader, a, expecting); !s) return s;
        }
      }
    }
    if (unit) {
      if (auto s = check_unit_variant(c); !s) return s;
    }
    static_cast<std::variant<As...>&>(out).template emplace<I>(std::move(a));
    return {};
  }

  std::string_view name_;
  std::string_view tag_;
  std::array<std::string_view, N> names_;
  std::array<bool, N> newtype_;
  std::string expecting_;
};

template <class U, class... As>
auto make_union_impl(std::string_view name, Tag tag, std::variant<As...>*, std::array<std::string_view, sizeof...(As)> names,
                     std::array<bool, sizeof...(As)> newtype) {
  return UnionFormImpl<U, As...>(name, tag, names, newtype);
}

}  // namespace detail

template <class U, class... Alts>
auto make_union(std::string_view name, Tag tag, Alts... alts) {
  using V = typename U::variant;
  static_assert(std::variant_size_v<V> == sizeof...(Alts), "name every alternative once, in order");
  std::array<std::string_view, sizeof...(Alts)> names{alts.name...};
  std::array<bool, sizeof...(Alts)> newtype{alts.newtype...};
  return detail::make_union_impl<U>(name, tag, static_cast<V*>(nullptr), names, newtype);
}

}  // namespace corvalith::json

#define CORVALITH_JSON_RECORD_FORM(T, NAME, ...)                                        \
  const ::corvalith::json::RecordForm<T>& json_record(const T*) {                      \
    static const auto form = ::corvalith::json::make_record<T>(NAME, __VA_ARGS__);     \
    return form;                                                                        \
  }

#define CORVALITH_JSON_ENUM_FORM(E, ...)                                                \
  const ::corvalith::json::EnumForm<E>& json_enum(const E*) {                          \
    static constexpr std::string_view names[] = {__VA_ARGS__};                         \
    static constexpr auto values = [] {                                                 \
      std::array<int, std::size(names)> v{};                                            \
      for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<int>(k);            \
      return v;                                                                         \
    }();                                                                                \
    static const ::corvalith::json::EnumForm<E> form{names, names, values};            \
    return form;                                                                        \
  }

#define CORVALITH_JSON_UNION_FORM(U, NAME, TAG, ...)                                    \
  const ::corvalith::json::UnionForm<U>& json_union(const U*) {                        \
    static const auto form = ::corvalith::json::make_union<U>(NAME, TAG, __VA_ARGS__); \
    return form;                                                                        \
  }
