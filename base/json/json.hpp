// Reading and writing JSON text and parsed values, for any type with a form.
//
//   auto rec = json::from_text<Rec>(text);       // Result<Rec>; errors end " at line L column C"
//   auto rec = json::from_value<Rec>(value);     // the same rules, no positions
//   std::string t = json::to_text(rec);          // compact, members in declaration order
//   std::string p = json::to_pretty_text(rec);   // two-space indent, no final newline
//   json::Value v = json::to_value(rec);         // members sorted by key
//   auto v = json::parse_value(text);            // any JSON
//   std::string t = json::value_to_text(v);
#pragma once

#include <string>
#include <string_view>

#include "base/json/codec.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/value_reader.hpp"

namespace corvalith::json {

template <class T>
[[nodiscard]] Result<T> from_text(std::string_view text) {
  TextReader r(text);
  T out{};
  if (auto s = Codec<T>::read(r, out); !s) return std::unexpected(std::move(s.error()));
  if (auto s = r.end(); !s) return std::unexpected(std::move(s.error()));
  return out;
}

template <class T>
[[nodiscard]] Result<T> from_value(const Value& v) {
  ValueReader r(v);
  T out{};
  if (auto s = Codec<T>::read(r, out); !s) return std::unexpected(std::move(s.error()));
  return out;
}

template <class T>
void write_text(std::string& out, const T& v, Style style = Style::Compact) {
  TextWriter w(out, style);
  Codec<T>::write(w, v);
}

template <class T>
std::string to_text(const T& v) {
  std::string out;
  write_text(out, v);
  return out;
}

template <class T>
std::string to_pretty_text(const T& v) {
  std::string out;
  write_text(out, v, Style::Pretty);
  return out;
}

namespace detail {
// Value named through T, so this header needs only Value's declaration; the
// caller of to_value holds the result and includes base/json/value.hpp.
template <class T>
struct ValueFor {
  using type = Value;
};
}  // namespace detail

template <class T>
typename detail::ValueFor<T>::type to_value(const T& v) {
  typename detail::ValueFor<T>::type out;
  ValueWriter w(out);
  Codec<T>::write(w, v);
  return out;
}

[[nodiscard]] Result<Value> parse_value(std::string_view text);
std::string value_to_text(const Value& v);
std::string value_to_pretty_text(const Value& v);

}  // namespace corvalith::json
