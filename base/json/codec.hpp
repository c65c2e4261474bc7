// How each C++ type is read and written: the built-in types and containers
// here, records, enumerations and tagged unions through the forms their
// headers declare (base/json/declare.hpp).
//
//   bool, all integer widths, float, double, std::string, Value (any JSON),
//   std::optional<T> (null when empty), std::vector<T>, std::map<std::string, T>
//   (keys in byte order) and std::map<Enum, T> (keys in declaration order).
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/deserializer.hpp"
#include "base/json/serializer.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::json {

namespace detail {
// Members that may be empty the way std::optional is: absent reads as empty and
// json::kSkipNone leaves an empty one out (base/json/form.hpp).
template <class M>
struct IsOptional : std::false_type {};
template <class M>
struct IsOptional<std::optional<M>> : std::true_type {};
}  // namespace detail

template <class T>
class RecordForm {
 public:
  // Reads an object or an array of the members in declaration order.
  virtual Status read(Deserializer& de, T& out) const = 0;
  // The same, with another name in the messages ("struct variant Shape::Circle").
  virtual Status read_as(Deserializer& de, T& out, std::string_view expecting) const = 0;
  virtual void write(Serializer& s, const T& v) const = 0;
  // The members only, into an object the caller has begun.
  virtual void write_members(Serializer& s, const T& v) const = 0;
  virtual std::size_t member_count() const = 0;
  virtual std::string_view name() const = 0;

 protected:
  ~RecordForm() = default;
};

template <class U>
class UnionForm {
 public:
  virtual Status read(Deserializer& de, U& out) const = 0;
  virtual void write(Serializer& s, const U& v) const = 0;

 protected:
  ~UnionForm() = default;
};

// An enumeration's texts: `wire[i]` is written for the value i; `accepted`
// lists every text read (aliases included) in order, `accepted_value` the
// value each stands for.
template <class E>
struct EnumForm {
  std::span<const std::string_view> wire;
  std::span<const std::string_view> accepted;
  std::span<const int> accepted_value;
};

template <class T>
concept HasRecordForm = requires(const T* p) {
  { json_record(p) } -> std::same_as<const RecordForm<T>&>;
};
template <class T>
concept HasEnumForm = requires(const T* p) {
  { json_enum(p) } -> std::same_as<const EnumForm<T>&>;
};
template <class T>
concept HasUnionForm = requires(const T* p) {
  { json_union(p) } -> std::same_as<const UnionForm<T>&>;
};

template <class T>
const RecordForm<T>& record_form() { return json_record(static_cast<const T*>(nullptr)); }
template <class E>
const EnumForm<E>& enum_form() { return json_enum(static_cast<const E*>(nullptr)); }
template <class U>
const UnionForm<U>& union_form() { return json_union(static_cast<const U*>(nullptr)); }

// The text of an enumeration value, and the value of a text (aliases included).
template <class E>
std::string_view enum_name(E e) {
  return enum_form<E>().wire[static_cast<std::size_t>(e)];
}
template <class E>
std::optional<E> enum_from_name(std::string_view name) {
  const auto& f = enum_form<E>();
  for (std::size_t k = 0; k < f.accepted.size(); ++k) {
    if (f.accepted[k] == name) return static_cast<E>(f.accepted_value[k]);
  }
  return std::nullopt;
}

// Reading an enumeration, through the reader of plain enumerations.
Status read_enum_index(Deserializer& de, std::span<const std::string_view> accepted, std::size_t& index);

template <class T>
struct Codec {
  static Status read(Deserializer& de, T& out) {
    if constexpr (HasRecordForm<T>) {
      out = T{};
      return record_form<T>().read(de, out);
    } else if constexpr (HasEnumForm<T>) {
      const auto& f = enum_form<T>();
      std::size_t index = 0;
      if (auto s = de.read_enum(f.accepted, index); !s) return s;
      out = static_cast<T>(f.accepted_value[index]);
      return {};
    } else if constexpr (HasUnionForm<T>) {
      return union_form<T>().read(de, out);
    } else {
      static_assert(sizeof(T) == 0, "this type has no JSON form: declare one beside it");
    }
  }
  static void write(Serializer& s, const T& v) {
    if constexpr (HasRecordForm<T>) {
      record_form<T>().write(s, v);
    } else if constexpr (HasEnumForm<T>) {
      s.write_string(enum_name(v));
    } else if constexpr (HasUnionForm<T>) {
      union_form<T>().write(s, v);
    } else {
      static_assert(sizeof(T) == 0, "this type has no JSON form: declare one beside it");
    }
  }
};

#define CORVALITH_JSON_SCALAR_CODEC(T)               \
  template <>                                        \
  struct Codec<T> {                                  \
    static Status read(Deserializer& de, T& out);    \
    static void write(Serializer& s, const T& v);    \
  }
CORVALITH_JSON_SCALAR_CODEC(bool);
CORVALITH_JSON_SCALAR_CODEC(std::uint8_t);
CORVALITH_JSON_SCALAR_CODEC(std::uint16_t);
CORVALITH_JSON_SCALAR_CODEC(std::uint32_t);
CORVALITH_JSON_SCALAR_CODEC(unsigned long);
CORVALITH_JSON_SCALAR_CODEC(unsigned long long);
CORVALITH_JSON_SCALAR_CODEC(std::int8_t);
CORVALITH_JSON_SCALAR_CODEC(std::int16_t);
CORVALITH_JSON_SCALAR_CODEC(std::int32_t);
CORVALITH_JSON_SCALAR_CODEC(long);
CORVALITH_JSON_SCALAR_CODEC(long long);
CORVALITH_JSON_SCALAR_CODEC(float);
CORVALITH_JSON_SCALAR_CODEC(double);
CORVALITH_JSON_SCALAR_CODEC(std::string);
CORVALITH_JSON_SCALAR_CODEC(Value);
#undef CORVALITH_JSON_SCALAR_CODEC

template <class T>
struct Codec<std::optional<T>> {
  static Status read(Deserializer& de, std::optional<T>& out) {
    auto null = de.read_null();
    if (!null) return std::unexpected(null.error());
    if (*null) {
      out.reset();
      return {};
    }
    T v{};
    if (auto s = Codec<T>::read(de, v); !s) return s;
    out = std::move(v);
    return {};
  }
  static void write(Serializer& s, const std::optional<T>& v) {
    if (v) {
      Codec<T>::write(s, *v);
    } else {
      s.write_null();
    }
  }
};

namespace detail {
// The walks over an array's elements and an object's members, compiled once:
// each container type brings only the function that reads one element into it.
// `read_element` is called with the element's reader; `read_member` with the
// member's key (valid until the value is asked for) and the map holding it.
Status read_elements(Deserializer& de, void* out, Status (*read_element)(Deserializer& de, void* out));
using ReadMember = Status (*)(Deserializer& de, std::string_view key, MapAccess& map, void* out);
Status read_members(Deserializer& de, void* out, ReadMember read_member);
}  // namespace detail

template <class T, class A>
struct Codec<std::vector<T, A>> {
  static Status read(Deserializer& de, std::vector<T, A>& out) {
    out.clear();
    return detail::read_elements(de, &out, [](Deserializer& d, void* o) -> Status {
      T v{};
      if (auto s = Codec<T>::read(d, v); !s) return s;
      static_cast<std::vector<T, A>*>(o)->push_back(std::move(v));
      return {};
    });
  }
  static void write(Serializer& s, const std::vector<T, A>& v) {
    s.begin_array();
    for (const auto& e : v) Codec<T>::write(s, e);
    s.end_array();
  }
};

template <class K, class V, class C, class A>
struct Codec<std::map<K, V, C, A>> {
  static_assert(std::is_same_v<K, std::string> || HasEnumForm<K>, "map keys are texts or enumerations");
  static Status read(Deserializer& de, std::map<K, V, C, A>& out) {
    out.clear();
    return detail::read_members(de, &out, [](Deserializer& d, std::string_view key, MapAccess& map, void* o) -> Status {
      K k{};
      if constexpr (std::is_same_v<K, std::string>) {
        k.assign(key.data(), key.size());
      } else {
        auto e = enum_from_name<K>(key);
        if (!e) return std::unexpected(d.fix_position(unknown_variant(key, enum_form<K>().accepted)));
        k = *e;
      }
      auto vd = map.value();
      if (!vd) return std::unexpected(vd.error());
      V v{};
      if (auto s = Codec<V>::read(**vd, v); !s) return s;
      static_cast<std::map<K, V, C, A>*>(o)->insert_or_assign(std::move(k), std::move(v));
      return {};
    });
  }
  static void write(Serializer& s, const std::map<K, V, C, A>& m) {
    s.begin_object();
    for (const auto& [k, v] : m) {
      if constexpr (std::is_same_v<K, std::string>) {
        s.key(k);
      } else {
        s.key(enum_name(k));
      }
      Codec<V>::write(s, v);
    }
    s.end_object();
  }
};

}  // namespace corvalith::json
