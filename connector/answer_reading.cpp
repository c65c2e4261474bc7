/*
 * Walks a parsed JSON answer along a pointer and turns what it finds into plain values, with an
 * empty result as the one sign of failure. text_at, count_at and flag_at all start from find_at,
 * which returns a pointer into the caller's document, so that document must outlive it; the text
 * readers copy the string out. count_or_digits takes a value already found and hands text on to
 * parse_unsigned_digits.
 */
#include "connector/answer_reading.hpp"

#include <charconv>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::connector {

namespace {

// A single pass from left to right decodes each escape once: "~01" becomes "~1", not "/". A "~"
// without 0 or 1 after it stays as it is.
std::string unescape_token(std::string_view token) {
  std::string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
      out.push_back(token[i + 1] == '0' ? '~' : '/');
      ++i;
    } else {
      out.push_back(token[i]);
    }
  }
  return out;
}

// "0" is an index but "01" is not. from_chars must use up the whole token, which rules out "1x",
// "-" and numbers too large for size_t.
std::optional<std::size_t> array_index(std::string_view token) {
  if (token.empty() || (token.size() > 1 && token.front() == '0')) return std::nullopt;
  std::size_t n = 0;
  const auto* end = token.data() + token.size();
  auto [p, ec] = std::from_chars(token.data(), end, n);
  if (ec != std::errc() || p != end) return std::nullopt;
  return n;
}

}  // namespace

const json::Value* find_at(const json::Value& value, std::string_view pointer) {
  const json::Value* at = &value;
  if (pointer.empty()) return at;
  if (pointer.front() != '/') return nullptr;
  pointer.remove_prefix(1);
  for (;;) {
    const auto slash = pointer.find('/');
    // Splitting comes before unescaping, so a "~1" inside a member name isn't taken for a
    // separator.
    const std::string token = unescape_token(pointer.substr(0, slash));
    if (at->is_object()) {
      const auto it = at->find(token);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      const auto i = array_index(token);
      if (!i || *i >= at->size()) return nullptr;
      at = &(*at)[*i];
    } else {
      return nullptr;
    }
    if (slash == std::string_view::npos) return at;
    pointer.remove_prefix(slash + 1);
  }
}

std::optional<std::string> text_at(const json::Value& value, std::string_view pointer) {
  const auto* v = find_at(value, pointer);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::string> filled_text_at(const json::Value& value, std::string_view pointer) {
  auto t = text_at(value, pointer);
  if (t && t->empty()) return std::nullopt;
  return t;
}

std::optional<std::uint64_t> count_at(const json::Value& value, std::string_view pointer) {
  const auto* v = find_at(value, pointer);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    const auto n = v->get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

bool flag_at(const json::Value& value, std::string_view pointer) {
  const auto* v = find_at(value, pointer);
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

std::optional<std::uint64_t> parse_unsigned_digits(std::string_view text) noexcept {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : text) {
    if (!base::is_ascii_digit(c)) return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests n * 10 + d against the maximum without computing it: n = 1844674407370955161 still
    // takes a 5 (giving 18446744073709551615) but not a 6.
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

std::optional<std::uint64_t> count_or_digits(const json::Value* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    const auto n = v->get<std::int64_t>();
    return n >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(n)) : std::nullopt;
  }
  if (v->is_string()) {
    return parse_unsigned_digits(base::trim(v->get_ref<const std::string&>()));
  }
  return std::nullopt;
}

}  // namespace corvalith::connector
