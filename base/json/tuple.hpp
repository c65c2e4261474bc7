// Pairs, tuples and fixed-size arrays as JSON arrays of their elements. A
// reader takes an array of exactly that many elements: a shorter one fails
// with "invalid length N, expected a tuple of size M" (for std::array "an
// array of length M"), a longer one fails like any array with elements left
// over.
//
//   std::optional<std::pair<std::string, std::string>> monitoring;  // null or ["Name", "id"]
//   std::optional<std::array<std::uint32_t, 2>> scale;             // null or [1280, 720]
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <tuple>
#include <utility>

#include "base/json/codec.hpp"

namespace corvalith::json {

namespace detail {

// Reads the elements of any tuple-like value in order, each with its codec.
template <class T>
class TupleReader final : public Visitor {
 public:
  TupleReader(T& out, std::string expecting) : out_(out), expecting_(std::move(expecting)) {}

  void expecting(std::string& out) const override { out += expecting_; }

  Status visit_seq(SeqAccess& seq) override {
    return read_from<0>(seq);
  }

 private:
  template <std::size_t I>
  Status read_from(SeqAccess& seq) {
    if constexpr (I == std::tuple_size_v<T>) {
      return {};
    } else {
      auto d = seq.next();
      if (!d) return std::unexpected(d.error());
      if (!*d) return std::unexpected(invalid_length(I, expecting_));
      using E = std::remove_cvref_t<std::tuple_element_t<I, T>>;
      if (auto s = Codec<E>::read(**d, std::get<I>(out_)); !s) return s;
      return read_from<I + 1>(seq);
    }
  }

  T& out_;
  std::string expecting_;
};

template <class T>
void write_tuple(Serializer& s, const T& v) {
  s.begin_array();
  std::apply([&](const auto&... e) { (Codec<std::remove_cvref_t<decltype(e)>>::write(s, e), ...); }, v);
  s.end_array();
}

template <class T>
Status read_tuple(Deserializer& de, T& out, std::string expecting) {
  out = T{};
  TupleReader<T> r(out, std::move(expecting));
  return de.read_seq(r);
}

std::string tuple_expecting(std::size_t n);
std::string array_expecting(std::size_t n);

}  // namespace detail

template <class A, class B>
struct Codec<std::pair<A, B>> {
  static Status read(Deserializer& de, std::pair<A, B>& out) {
    return detail::read_tuple(de, out, detail::tuple_expecting(2));
  }
  static void write(Serializer& s, const std::pair<A, B>& v) { detail::write_tuple(s, v); }
};

template <class... Ts>
struct Codec<std::tuple<Ts...>> {
  static Status read(Deserializer& de, std::tuple<Ts...>& out) {
    return detail::read_tuple(de, out, detail::tuple_expecting(sizeof...(Ts)));
  }
  static void write(Serializer& s, const std::tuple<Ts...>& v) { detail::write_tuple(s, v); }
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static Status read(Deserializer& de, std::array<T, N>& out) {
    return detail::read_tuple(de, out, detail::array_expecting(N));
  }
  static void write(Serializer& s, const std::array<T, N>& v) { detail::write_tuple(s, v); }
};

}  // namespace corvalith::json
