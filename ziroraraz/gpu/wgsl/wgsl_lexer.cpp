/*
 * Splits WGSL source into tokens, each with the position where it starts. run() skips blanks and
 * comments, picks a token kind from the next character and consumes the text through take(), which
 * moves the offset and the line and column together. The first error ends the run and is returned
 * in place of the tokens. On success the list closes with a token left at its default kind and
 * without text, placed at the end of the source.
 */
#include "ziroraraz/gpu/wgsl/wgsl_lexer.hpp"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace corvalith::ziroraraz::wgsl {

namespace {

// Longest first, so "<<=" wins over "<<" and "<".
constexpr std::array<std::string_view, 36> kPuncts = {
    "<<=", ">>=", "->", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>", "++", "--", "+=", "-=", "*=",
    "/=",  "%=",  "&=", "|=", "^=", "&",  "|",  "^",  "~",  "!",  "<",  ">",  "=",  "+",  "-",  "*",
    "/",   "%",   "@",  "."};
constexpr std::string_view kSingles = "()[]{},;:";

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  std::expected<std::vector<Token>, Error> run() {
    std::vector<Token> out;
    for (;;) {
      if (auto e = skip_space()) return std::unexpected(*e);
      Token t;
      t.pos = pos_;
      if (at_ >= text_.size()) {
        out.push_back(std::move(t));
        return out;
      }
      const char ch = text_[at_];
      // Comments have been skipped by now, so other characters are refused only outside them.
      if (static_cast<unsigned char>(ch) >= 0x80) {
        return std::unexpected(Error{pos_, "only ASCII letters, digits and '_' make names here"});
      }
      if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
        // Keywords and a lone `_` come out as Ident too; is_keyword() tells the keywords apart.
        t.kind = Token::Kind::Ident;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
          t.text.push_back(take());
        }
      } else if (std::isdigit(static_cast<unsigned char>(ch)) ||
                 (ch == '.' && at_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_ + 1])))) {
        // A point starts a number only when a digit follows: `.5` is a number, while the point in
        // `v.x` is a Punct.
        if (auto e = number(t)) return std::unexpected(*e);
      } else if (kSingles.find(ch) != std::string_view::npos) {
        t.kind = Token::Kind::Punct;
        t.text.push_back(take());
      } else {
        bool found = false;
        // The first match wins, so the `>>` that closes `array<vec2<f32>>` is one token, and a
        // reader of template lists has to expect that.
        for (std::string_view p : kPuncts) {
          if (text_.substr(at_, p.size()) == p) {
            t.kind = Token::Kind::Punct;
            t.text = std::string(p);
            for (std::size_t i = 0; i < p.size(); ++i) take();
            found = true;
            break;
          }
        }
        if (!found) return std::unexpected(Error{pos_, std::string("unexpected character '") + ch + "'"});
      }
      out.push_back(std::move(t));
    }
  }

 private:
  // Must not be called at the end of the text, since it reads without a check. Columns count
  // bytes, starting again at 1 after a newline.
  char take() {
    const char ch = text_[at_++];
    if (ch == '\n') {
      ++pos_.line;
      pos_.col = 1;
    } else {
      ++pos_.col;
    }
    return ch;
  }

  std::optional<Error> skip_space() {
    while (at_ < text_.size()) {
      const char ch = text_[at_];
      if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f') {
        take();
      } else if (text_.substr(at_, 2) == "//") {
        while (at_ < text_.size() && text_[at_] != '\n') take();
      } else if (text_.substr(at_, 2) == "/*") {
        // Kept so that an unclosed comment is reported where it opens, not at the end of the
        // source.
        const Pos start = pos_;
        int depth = 0;
        do {
          if (at_ >= text_.size()) return Error{start, "a block comment isn't closed"};
          if (text_.substr(at_, 2) == "/*") {
            ++depth;
            take(), take();
          } else if (text_.substr(at_, 2) == "*/") {
            --depth;
            take(), take();
          } else {
            take();
          }
        } while (depth > 0);
      } else {
        break;
      }
    }
    return std::nullopt;
  }

  // Fills t with the number as written, suffix included, so a later reader can tell `1u` from `1`.
  std::optional<Error> number(Token& t) {
    auto digit = [&](std::size_t i) {
      return i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]));
    };
    const Pos start = pos_;
    if (text_.substr(at_, 2) == "0x" || text_.substr(at_, 2) == "0X") {
      t.text.push_back(take()), t.text.push_back(take());
      while (at_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[at_]))) t.text.push_back(take());
      // Only the prefix was read.
      if (t.text.size() == 2) return Error{start, "a hexadecimal number needs digits"};
      if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'p' || text_[at_] == 'P')) {
        return Error{start, "hexadecimal floating-point numbers aren't taken here"};
      }
      t.kind = Token::Kind::Int;
      // An f can't be a suffix here, because it has already been taken as a hexadecimal digit.
      if (at_ < text_.size() && (text_[at_] == 'i' || text_[at_] == 'u')) t.text.push_back(take());
      return std::nullopt;
    }
    bool is_float = false;
    while (digit(at_)) t.text.push_back(take());
    if (at_ < text_.size() && text_[at_] == '.') {
      is_float = true;
      t.text.push_back(take());
      while (digit(at_)) t.text.push_back(take());
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      const std::size_t sign = at_ + 1 < text_.size() && (text_[at_ + 1] == '+' || text_[at_ + 1] == '-') ? 1 : 0;
      // The e is taken only if digits follow, after a sign or not. In `1e-3` the sign is 1 and the
      // digit is found two places on; in `1e` the e stays and is reported below as a name.
      if (digit(at_ + 1 + sign)) {
        is_float = true;
        t.text.push_back(take());
        if (sign) t.text.push_back(take());
        while (digit(at_)) t.text.push_back(take());
      }
    }
    if (at_ < text_.size() && text_[at_] == 'h') return Error{start, "16-bit floats (the 'h' suffix) aren't taken here"};
    // The suffix makes a float even without a point, so `1f` is a Float.
    if (at_ < text_.size() && text_[at_] == 'f') {
      is_float = true;
      // An integer suffix is taken only on an integer; in `1.0u` the u is left over and fails
      // below.
      t.text.push_back(take());
    } else if (!is_float && at_ < text_.size() && (text_[at_] == 'i' || text_[at_] == 'u')) {
      t.text.push_back(take());
    }
    // `012` is refused, but a single `0` passes, and so does `0u`, whose second character isn't a
    // digit.
    if (!is_float && t.text.size() > 1 && t.text[0] == '0' && std::isdigit(static_cast<unsigned char>(t.text[1]))) {
      return Error{start, "a decimal number can't start with 0"};
    }
    // Stops `3px` from becoming the number 3 followed by the name px.
    if (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
      return Error{pos_, "a number runs into a name"};
    }
    t.kind = is_float ? Token::Kind::Float : Token::Kind::Int;
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  Pos pos_;
};

}  // namespace

// Each call starts a fresh Lexer, so nothing carries over between sources. The tokens hold their
// own characters, so the text need only last for the call.
std::expected<std::vector<Token>, Error> lex_wgsl(std::string_view text) { return Lexer(text).run(); }

// Compares whole words and minds case, so `If` and `iff` aren't keywords.
bool is_keyword(std::string_view s) {
  static constexpr std::array<std::string_view, 26> kWords = {
      "alias", "break",   "case",   "const", "const_assert", "continue", "continuing", "default", "diagnostic",
      "discard", "else",  "enable", "false", "fn",           "for",      "if",         "let",     "loop",
      "override", "requires", "return", "struct", "switch", "true",      "var",        "while"};
  for (auto w : kWords) {
    if (w == s) return true;
  }
  return false;
}

}  // namespace corvalith::ziroraraz::wgsl
