/*
 * Checks text against the JSON grammar by recursive descent, building nothing from it. One Checker
 * holds the text and a cursor that its methods share: each moves the cursor past what it
 * recognises, and a false from one ends the whole check, so nothing is rewound.
 * is_well_formed_json reads one value at depth 0 and then requires the cursor, after white space,
 * to be at the very end.
 */
#include "store/durable/json_check.hpp"

#include <cctype>

#include "base/text/utf8.hpp"

namespace corvalith::store {

namespace {

// Nesting deeper than this is refused, as the JSON reader does.
constexpr int kMaxDepth = 127;

struct Checker {
  std::string_view s;
  std::size_t i = 0;

  void ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  }
  bool lit(std::string_view w) {
    if (s.substr(i, w.size()) != w) return false;
    i += w.size();
    return true;
  }
  bool digits() {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > start;
  }
  // A leading zero stands alone: "01" is read as 0, and the 1 left over fails the caller's next
  // test.
  bool number() {
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') {
      ++i;
    } else if (!digits()) {
      return false;
    }
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (!digits()) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      if (!digits()) return false;
    }
    return true;
  }
  bool string() {
    ++i;  // the opening quote
    const std::size_t start = i;
    while (i < s.size()) {
      const char c = s[i];
      if (c == '"') {
        if (!base::valid_utf8(s.substr(start, i - start))) return false;
        ++i;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        ++i;
        if (i >= s.size()) return false;
        const char e = s[i];
        if (e == 'u') {
          for (int k = 0; k < 4; ++k) {
            ++i;
            if (i >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      }
      ++i;
    }
    return false;
  }
  bool value(int depth) {
    ws();
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == '{' || c == '[') {
      // The outermost container is depth 0, so 127 nested ones pass and the 128th fails, which
      // bounds the recursion.
      if (depth >= kMaxDepth) return false;
      const char close = c == '{' ? '}' : ']';
      ++i;
      ws();
      if (i < s.size() && s[i] == close) {
        ++i;
        return true;
      }
      for (;;) {
        if (c == '{') {
          ws();
          if (i >= s.size() || s[i] != '"' || !string()) return false;
          ws();
          if (i >= s.size() || s[i] != ':') return false;
          ++i;
        }
        if (!value(depth + 1)) return false;
        ws();
        if (i >= s.size()) return false;
        if (s[i] == ',') {
          // Another member or value must follow: in "[1,]" value() meets the bracket, falls
          // through to number() and finds no digit.
          ++i;
          continue;
        }
        if (s[i] != close) return false;
        ++i;
        return true;
      }
    }
    if (c == '"') return string();
    if (c == 't') return lit("true");
    if (c == 'f') return lit("false");
    if (c == 'n') return lit("null");
    return number();
  }
};

}  // namespace

bool is_well_formed_json(std::string_view text) {
  Checker ch{text};
  if (!ch.value(0)) return false;
  ch.ws();
  return ch.i == text.size();
}

}  // namespace corvalith::store
