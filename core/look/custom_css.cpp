#include "core/look/custom_css.hpp"

#include <array>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {

namespace {

constexpr std::array<std::string_view, 6> kForbidden = {"expression(", "javascript:", "-moz-binding",
                                                       "behavior:", "image-set(", "src("};

// A browser reads CR LF, CR and FF as one line feed before it tokenises, so
// a string that ends there for the browser must end there for us too.
std::string preprocess_newlines(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  for (std::size_t i = 0; i < css.size(); ++i) {
    const char c = css[i];
    if (c == '\r') {
      out.push_back('\n');
      if (i + 1 < css.size() && css[i + 1] == '\n') ++i;
    } else if (c == '\f') {
      out.push_back('\n');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string strip_comments(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char quote = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      out.push_back(c);
      if (c == '\\' && i + 1 < s.size()) {
        out.push_back(s[++i]);
      } else if (c == quote || c == '\n') {
        quote = 0;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out.push_back(c);
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t close = s.find("*/", i + 2);
      if (close == std::string_view::npos) break;
      i = close + 1;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string decode_escapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '\\') {
      out.push_back(s[i++]);
      continue;
    }
    if (i + 1 == s.size()) break;  // a backslash at the very end
    if (s[i + 1] == '\n') {
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    std::uint32_t value = 0;
    while (j < s.size() && j - (i + 1) < 6 && base::is_hex_digit(s[j])) {
      value = value * 16 + static_cast<std::uint32_t>(base::hex_digit_value(s[j++]));
    }
    if (j > i + 1) {
      const bool bad = (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
      base::append_utf8(out, bad ? base::kReplacementChar : static_cast<char32_t>(value));
      if (j < s.size() && (s[j] == ' ' || s[j] == '\t' || s[j] == '\n' || s[j] == '\r' || s[j] == '\f')) ++j;
      i = j;
      continue;
    }
    // Any other character stands for itself; copy it whole.
    const base::Utf8Step step = base::decode_utf8(s, i + 1);
    out.append(s.substr(i + 1, step.size));
    i += 1 + step.size;
  }
  return out;
}

std::optional<std::string> scan(std::string_view label, std::string_view normalised) {
  const std::string t = base::to_lower(normalised);
  if (t.find("@import") != std::string::npos) {
    return fmt::format("{}: @import isn't allowed; paste the CSS itself.", label);
  }
  for (std::string_view word : kForbidden) {
    if (t.find(word) != std::string::npos) return fmt::format("{}: \"{}\" isn't allowed in custom CSS.", label, word);
  }
  for (std::size_t at = t.find("url("); at != std::string::npos; at = t.find("url(", at + 4)) {
    std::size_t rest = at + 4;
    while (rest < t.size() && (t[rest] == '\'' || t[rest] == '"')) ++rest;
    if (t.compare(rest, 11, "data:image/") != 0) {
      return fmt::format("{}: url() can only use data:image/\u2026 pictures; files from the internet aren't allowed.",
                         label);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string normalise_css(std::string_view css) { return decode_escapes(strip_comments(preprocess_newlines(css))); }

std::optional<std::string> check_custom_css(std::string_view label, std::string_view css) {
  if (base::count_chars(css) > kCustomCssMaxChars) {
    return fmt::format("{}: custom CSS can be up to 20000 characters.", label);
  }
  if (auto refusal = scan(label, normalise_css(css))) return refusal;
  // Comments are taken out above so that a word split by one is still
  // found; but where our reading of a comment differs from the browser's
  // (inside an unquoted url(), say), the removal could hide live CSS. The
  // text with its comments kept shows everything a browser could act on.
  return scan(label, decode_escapes(preprocess_newlines(css)));
}

}  // namespace corvalith::core
