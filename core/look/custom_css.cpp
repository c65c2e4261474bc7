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

// Comments are taken out where a browser's tokeniser finds them, and only
// there: a "/*" inside a string, an unquoted url(...) or an escape is no
// comment, so live CSS can't hide inside a fake one, and text
// inside a real comment is never refused. Works on bytes: every byte from
// 0x80 up is part of a non-ASCII character, which CSS reads as a name
// character, and so is NUL, which the browser reads as U+FFFD.
class CommentStripper {
 public:
  explicit CommentStripper(std::string_view s) : s_(s) { out_.reserve(s.size()); }

  std::string run() {
    while (i_ < s_.size()) token();
    return std::move(out_);
  }

 private:
  static constexpr int kEnd = -1;

  int peek(std::size_t k) const { return k < s_.size() ? static_cast<unsigned char>(s_[k]) : kEnd; }
  static bool is_digit(int c) { return c >= '0' && c <= '9'; }
  static bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n'; }
  static bool is_name_start(int c) {
    return base::is_ascii_letter(c) || c == '_' || c >= 0x80 || c == 0;
  }
  static bool is_name_char(int c) { return is_name_start(c) || is_digit(c) || c == '-'; }
  // Non-printable for an unquoted url(); NUL is not, being U+FFFD by then.
  static bool is_non_printable(int c) {
    return (c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
  }
  bool valid_escape(std::size_t k) const { return peek(k) == '\\' && peek(k + 1) != '\n'; }
  bool starts_name(std::size_t k) const {
    const int c = peek(k);
    if (c == '-') return is_name_start(peek(k + 1)) || peek(k + 1) == '-' || valid_escape(k + 1);
    if (c == '\\') return valid_escape(k);
    return c != kEnd && is_name_start(c);
  }
  bool starts_number(std::size_t k) const {
    const int c = peek(k);
    if (c == '+' || c == '-') return is_digit(peek(k + 1)) || (peek(k + 1) == '.' && is_digit(peek(k + 2)));
    if (c == '.') return is_digit(peek(k + 1));
    return is_digit(c);
  }

  void copy(std::size_t n = 1) {
    n = std::min(n, s_.size() - i_);
    out_.append(s_.substr(i_, n));
    i_ += n;
  }
  void copy_while(bool (*pred)(int)) {
    while (i_ < s_.size() && pred(peek(i_))) copy();
  }

  // At a valid escape; the code point it stands for (lower-cased when ASCII).
  char32_t escape() {
    copy();  // the backslash
    if (i_ >= s_.size()) return 0xFFFD;
    if (!base::is_hex_digit(s_[i_])) {
      const int c = peek(i_);
      copy();
      return c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c + 32) : static_cast<char32_t>(c);
    }
    char32_t value = 0;
    for (int n = 0; n < 6 && i_ < s_.size() && base::is_hex_digit(s_[i_]); ++n) {
      value = value * 16 + static_cast<char32_t>(base::hex_digit_value(s_[i_]));
      copy();
    }
    if (is_space(peek(i_))) copy();
    return value >= 'A' && value <= 'Z' ? value + 32 : value;
  }

  // A name, with its escapes; `name` gets its lower-cased ASCII letters and
  // a stand-in for anything else.
  void name(std::u32string* name) {
    for (;;) {
      const int c = peek(i_);
      if (c != kEnd && is_name_char(c)) {
        if (name != nullptr) name->push_back(c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c + 32) : static_cast<char32_t>(c));
        copy();
      } else if (valid_escape(i_)) {
        const char32_t e = escape();
        if (name != nullptr) name->push_back(e);
      } else {
        return;
      }
    }
  }

  void string(char quote) {
    copy();
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == quote) {
        copy();
        return;
      }
      if (c == '\n') return;  // a bad string ends before the line feed
      if (c == '\\') {
        if (peek(i_ + 1) == '\n' || i_ + 1 >= s_.size()) {
          copy(2);
        } else {
          (void)escape();
        }
        continue;
      }
      copy();
    }
  }

  void number() {
    if (peek(i_) == '+' || peek(i_) == '-') copy();
    copy_while(is_digit);
    if (peek(i_) == '.' && is_digit(peek(i_ + 1))) {
      copy();
      copy_while(is_digit);
    }
    if ((peek(i_) == 'e' || peek(i_) == 'E') &&
        (is_digit(peek(i_ + 1)) || ((peek(i_ + 1) == '+' || peek(i_ + 1) == '-') && is_digit(peek(i_ + 2))))) {
      copy(is_digit(peek(i_ + 1)) ? 1 : 2);
      copy_while(is_digit);
    }
    if (starts_name(i_)) {
      name(nullptr);
    } else if (peek(i_) == '%') {
      copy();
    }
  }

  // The rest of a url(...) that is not a string: it runs to ")" whatever
  // it holds, comment openers included.
  void unquoted_url() {
    copy_while(is_space);
    while (i_ < s_.size()) {
      const int c = peek(i_);
      if (c == ')') {
        copy();
        return;
      }
      if (is_space(c)) {
        copy_while(is_space);
        if (peek(i_) == ')') {
          copy();
          return;
        }
        break;
      }
      if (c == '"' || c == '\'' || c == '(' || is_non_printable(c)) break;
      if (c == '\\') {
        if (!valid_escape(i_)) break;
        (void)escape();
        continue;
      }
      copy();
    }
    // A bad url: the browser skips to the next ")" that no escape hides.
    while (i_ < s_.size() && peek(i_) != ')') {
      if (valid_escape(i_)) {
        (void)escape();
      } else {
        copy();
      }
    }
    copy();
  }

  void name_like() {
    std::u32string n;
    name(&n);
    if (peek(i_) != '(') return;
    copy();
    if (n != U"url") return;
    while (is_space(peek(i_)) && is_space(peek(i_ + 1))) copy();
    const auto quote = [](int c) { return c == '"' || c == '\''; };
    if (quote(peek(i_)) || (is_space(peek(i_)) && quote(peek(i_ + 1)))) return;  // a function with a string
    unquoted_url();
  }

  void token() {
    const int c = peek(i_);
    if (c == '/' && peek(i_ + 1) == '*') {
      const std::size_t close = s_.find("*/", i_ + 2);
      i_ = close == std::string_view::npos ? s_.size() : close + 2;
    } else if (c == '"' || c == '\'') {
      string(static_cast<char>(c));
    } else if (c == '#') {
      copy();
      if (is_name_char(peek(i_)) || valid_escape(i_)) name(nullptr);
    } else if (c == '-') {
      if (starts_number(i_)) {
        number();
      } else if (peek(i_ + 1) == '-' && peek(i_ + 2) == '>') {
        copy(3);
      } else if (starts_name(i_)) {
        name_like();
      } else {
        copy();
      }
    } else if (c == '+' || c == '.' || is_digit(c)) {
      if (starts_number(i_)) {
        number();
      } else {
        copy();
      }
    } else if (c == '@') {
      copy();
      if (starts_name(i_)) name(nullptr);
    } else if (c == '\\' || is_name_start(c)) {
      if (c == '\\' && !valid_escape(i_)) {
        copy();
      } else {
        name_like();
      }
    } else {
      copy();
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::string out_;
};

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

}  // namespace

std::optional<std::string_view> find_forbidden_css_word(std::string_view search_text) {
  if (search_text.find("@import") != std::string_view::npos) return "@import";
  for (std::string_view word : kForbidden) {
    if (search_text.find(word) != std::string_view::npos) return word;
  }
  return std::nullopt;
}

std::string css_search_text(std::string_view css) { return base::to_lower(normalise_css(css)); }

std::string normalise_css(std::string_view css) {
  return decode_escapes(CommentStripper(preprocess_newlines(css)).run());
}

std::string to_text(const CssRefusal& refusal) {
  switch (refusal.kind) {
    case CssRefusal::Kind::TooLong: return fmt::format("{}: custom CSS can be up to 20000 characters.", refusal.label);
    case CssRefusal::Kind::Import: return fmt::format("{}: @import isn't allowed; paste the CSS itself.", refusal.label);
    case CssRefusal::Kind::Word:
      return fmt::format("{}: \"{}\" isn't allowed in custom CSS.", refusal.label, refusal.word);
    case CssRefusal::Kind::RemoteUrl:
      return fmt::format("{}: url() can only use data:image/\u2026 pictures; files from the internet aren't allowed.",
                         refusal.label);
  }
  return {};
}

std::optional<CssRefusal> check_custom_css(std::string_view label, std::string_view css) {
  using Kind = CssRefusal::Kind;
  if (base::count_chars(css) > kCustomCssMaxChars) return CssRefusal{std::string(label), Kind::TooLong, {}};
  const std::string t = css_search_text(css);
  if (auto word = find_forbidden_css_word(t)) {
    if (*word == "@import") return CssRefusal{std::string(label), Kind::Import, {}};
    return CssRefusal{std::string(label), Kind::Word, *word};
  }
  for (std::size_t at = t.find("url("); at != std::string::npos; at = t.find("url(", at + 4)) {
    std::size_t rest = at + 4;
    while (rest < t.size() && (t[rest] == '\'' || t[rest] == '"')) ++rest;
    if (t.compare(rest, 11, "data:image/") != 0) {
      return CssRefusal{std::string(label), Kind::RemoteUrl, {}};
    }
  }
  return std::nullopt;
}

}  // namespace corvalith::core
