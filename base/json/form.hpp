// Describing records, enumerations and tagged unions: one description per
// type, in the .cpp beside it; every reader and writer of the type uses it.
//
//   CORVALITH_JSON_RECORD_FORM(Rec, "Rec",
//       json::field("a", &Rec::a),                        // required
//       json::field("b", &Rec::b, json::kDefault),        // absent: the default
//       json::field("c", &Rec::c, json::kSkipNone),       // std::optional, left out when empty
//       json::field("d", &Rec::d, json::kDefault | json::kSkipDefault));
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
#include <bitset>
#include <concepts>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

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
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member, unsigned flags = kRequired) {
  return {name, member, flags};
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

template <class T, class M>
bool skip(const Field<T, M>& f, const T& v) {
  const M& m = v.*(f.member);
  if constexpr (IsOptional<M>::value) {
    if ((f.flags & kSkipNone) && !m.has_value()) return true;
  }
  if constexpr (requires { m.empty(); }) {
    if ((f.flags & kSkipEmpty) && m.empty()) return true;
  }
  if constexpr (std::is_same_v<M, bool>) {
    if ((f.flags & kSkipFalse) && !m) return true;
  }
  // kSkipDefault needs a member type with ==; without one it never skips.
  if constexpr (EqComparable<M>::value) {
    if (f.flags & kSkipDefault) {
      static const T fresh{};
      if (m == fresh.*(f.member)) return true;
    }
  }
  return false;
}

// The texts of the forms' messages, and the members a record keeps in its
// rest, out of line: every record form shares them.
std::string with_elements(std::string_view expecting, std::size_t n);
std::string struct_expecting(std::string_view name);
std::string union_expecting(std::string_view name);
std::string variant_expecting(std::string_view union_name, std::string_view record_name);
// Reads the value of the member `key` just read from `map` into `rest`.
Status read_rest_member(MapAccess& map, std::string_view key, std::map<std::string, Value>& rest);
void write_rest(Serializer& s, const std::map<std::string, Value>& rest);

template <class T, class... Fs>
class RecordFormImpl final : public RecordForm<T> {
 public:
  static constexpr std::size_t N = sizeof...(Fs);
  static_assert(N <= 256, "a record holds at most 256 members");

  RecordFormImpl(std::string_view name, bool all_default, bool deny_unknown,
                 std::map<std::string, Value> T::*rest, std::tuple<Fs...> fields)
      : name_(name),
        expecting_(struct_expecting(name)),
        all_default_(all_default),
        deny_unknown_(deny_unknown),
        rest_(rest),
        fields_(std::move(fields)) {
    init(std::index_sequence_for<Fs...>{});
  }

  Status read(Deserializer& de, T& out) const override { return read_as(de, out, expecting_); }

  Status read_as(Deserializer& de, T& out, std::string_view expecting) const override {
    Reader r(*this, out, expecting);
    if (rest_) return de.read_map(r);
    return de.read_struct(r);
  }

  void write(Serializer& s, const T& v) const override {
    s.begin_object();
    write_members(s, v);
    s.end_object();
  }

  void write_members(Serializer& s, const T& v) const override {
    std::apply([&](const auto&... f) { (write_one(s, f, v), ...); }, fields_);
    if (rest_) detail::write_rest(s, v.*rest_);
  }

  std::size_t member_count() const override { return N; }
  std::string_view name() const override { return name_; }

 private:
  using ReadFn = Status (*)(const RecordFormImpl&, Deserializer&, T&);

  template <std::size_t... I>
  void init(std::index_sequence<I...>) {
    ((names_[I] = std::get<I>(fields_).name), ...);
    ((readers_[I] = &read_member<I>), ...);
    ((optional_[I] = all_default_ || (std::get<I>(fields_).flags & kDefault) ||
                     IsOptional<std::remove_cvref_t<decltype(std::declval<T&>().*(std::get<I>(fields_).member))>>::value),
     ...);
    ((seq_default_[I] = all_default_ || (std::get<I>(fields_).flags & kDefault)), ...);
  }

  template <std::size_t I>
  static Status read_member(const RecordFormImpl& self, Deserializer& de, T& out) {
    const auto& f = std::get<I>(self.fields_);
    using M = std::remove_cvref_t<decltype(out.*(f.member))>;
    return Codec<M>::read(de, out.*(f.member));
  }

  template <class F>
  static void write_one(Serializer& s, const F& f, const T& v) {
    if (skip(f, v)) return;
    s.key(f.name);
    using M = std::remove_cvref_t<decltype(v.*(f.member))>;
    Codec<M>::write(s, v.*(f.member));
  }

  int find(std::string_view key) const {
    for (std::size_t k = 0; k < N; ++k) {
      if (names_[k].size() == key.size() && std::memcmp(names_[k].data(), key.data(), key.size()) == 0)
        return static_cast<int>(k);
    }
    return -1;
  }

  class Reader final : public Visitor {
   public:
    Reader(const RecordFormImpl& form, T& out, std::string_view expecting)
        : form_(form), out_(out), expecting_(expecting) {}

    void expecting(std::string& out) const override { out += expecting_; }

    Status visit_map(MapAccess& map) override {
      std::bitset<(N > 0 ? N : 1)> seen;
      for (;;) {
        std::string_view key;
        auto more = map.next_key(key);
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        const int k = form_.find(key);
        if (k < 0) {
          if (form_.deny_unknown_) return std::unexpected(unknown_field(key, form_.names_));
          if (form_.rest_) {
            if (auto s = detail::read_rest_member(map, key, out_.*form_.rest_); !s) return s;
            continue;
          }
          auto d = map.value();
          if (!d) return std::unexpected(d.error());
          if (auto s = (*d)->skip(); !s) return s;
          continue;
        }
        if (seen[k]) return std::unexpected(duplicate_field(form_.names_[k]));
        seen[k] = true;
        auto d = map.value();
        if (!d) return std::unexpected(d.error());
        if (auto s = form_.readers_[k](form_, **d, out_); !s) return s;
      }
      for (std::size_t k = 0; k < N; ++k) {
        if (!seen[k] && !form_.optional_[k]) return std::unexpected(missing_field(form_.names_[k]));
      }
      return {};
    }

    Status visit_seq(SeqAccess& seq) override {
      if (form_.rest_) return std::unexpected(wrong_type(Unexpected::seq()));
      for (std::size_t k = 0; k < N; ++k) {
        auto d = seq.next();
        if (!d) return std::unexpected(d.error());
        if (!*d) {
          if (form_.seq_default_[k]) continue;
          return std::unexpected(invalid_length(k, with_elements(expecting_, N)));
        }
        if (auto s = form_.readers_[k](form_, **d, out_); !s) return s;
      }
      return {};
    }

   private:
    const RecordFormImpl& form_;
    T& out_;
    std::string_view expecting_;
  };

  std::string_view name_;
  std::string expecting_;
  bool all_default_;
  bool deny_unknown_;
  std::map<std::string, Value> T::*rest_;
  std::tuple<Fs...> fields_;
  std::array<std::string_view, N> names_{};
  std::array<ReadFn, N> readers_{};
  std::array<bool, N> optional_{};
  std::array<bool, N> seq_default_{};
};

template <class T, class... Fs>
auto make_record_from(std::string_view name, bool all_default, bool deny_unknown,
                      std::map<std::string, Value> T::*rest, std::tuple<Fs...> fields) {
  return RecordFormImpl<T, Fs...>(name, all_default, deny_unknown, rest, std::move(fields));
}

template <class T, class X>
auto as_field_tuple(const X& x) {
  if constexpr (IsField<X>::value) {
    return std::make_tuple(x);
  } else {
    return std::tuple<>{};
  }
}

}  // namespace detail

template <class T, class... Args>
auto make_record(std::string_view name, Args... args) {
  bool all_default = false;
  bool deny_unknown = false;
  std::map<std::string, Value> T::*rest_member = nullptr;
  auto note = [&](const auto& a) {
    using A = std::remove_cvref_t<decltype(a)>;
    if constexpr (std::is_same_v<A, AllDefault>) all_default = true;
    if constexpr (std::is_same_v<A, DenyUnknown>) deny_unknown = true;
    if constexpr (std::is_same_v<A, Rest<T>>) rest_member = a.member;
  };
  (note(args), ...);
  auto fields = std::tuple_cat(detail::as_field_tuple<T>(args)...);
  return detail::make_record_from<T>(name, all_default, deny_unknown, rest_member, std::move(fields));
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

// Finds the tag among an object's members (or first in an array) and sets
// the other members aside.
class TaggedReader final : public Visitor {
 public:
  TaggedReader(std::string_view tag, std::span<const std::string_view> names, std::string_view expecting)
      : tag_(tag), names_(names), expecting_(expecting) {}

  void expecting(std::string& out) const override { out += expecting_; }

  Status visit_map(MapAccess& map) override {
    bool have_tag = false;
    content.kind = Content::Kind::Map;
    for (;;) {
      std::string_view key;
      auto more = map.next_key(key);
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      if (key == tag_) {
        if (have_tag) return std::unexpected(duplicate_field(tag_));
        auto d = map.value();
        if (!d) return std::unexpected(d.error());
        if (auto s = (*d)->read_identifier(names_, index); !s) return s;
        have_tag = true;
        continue;
      }
      auto& entry = content.map.emplace_back(std::string(key), Content{});
      auto d = map.value();
      if (!d) return std::unexpected(d.error());
      if (auto s = read_content(**d, entry.second); !s) return s;
    }
    if (!have_tag) return std::unexpected(missing_field(tag_));
    return {};
  }

  Status visit_seq(SeqAccess& seq) override {
    auto first = seq.next();
    if (!first) return std::unexpected(first.error());
    if (!*first) return std::unexpected(missing_field(tag_));
    if (auto s = (*first)->read_identifier(names_, index); !s) return s;
    content.kind = Content::Kind::Seq;
    for (;;) {
      auto d = seq.next();
      if (!d) return std::unexpected(d.error());
      if (!*d) return {};
      auto& elem = content.seq.emplace_back();
      if (auto s = read_content(**d, elem); !s) return s;
    }
  }

  std::size_t index = 0;
  Content content;

 private:
  std::string_view tag_;
  std::span<const std::string_view> names_;
  std::string_view expecting_;
};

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
    TaggedReader r(tag_, names_, expecting_);
    if (auto s = de.read_any(r); !s) return s;
    return read_variant(r.index, r.content, out, std::index_sequence_for<As...>{});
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
    // A variant without members takes any members, but no further array elements.
    if (unit && c.kind == Content::Kind::Seq && !c.seq.empty())
      return std::unexpected(invalid_length(c.seq.size(), "0 elements in sequence"));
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
