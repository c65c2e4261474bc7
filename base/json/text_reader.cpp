#include "base/json/text_reader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/text/utf8.hpp"

namespace corvalith::json {

enum class TextReader::Code : std::uint8_t {
  EofWhileParsingList,
  EofWhileParsingObject,
  EofWhileParsingString,
  EofWhileParsingValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedSomeIdent,
  ExpectedSomeValue,
  InvalidEscape,
  InvalidNumber,
  NumberOutOfRange,
  InvalidUnicodeCodePoint,
  ControlCharacterWhileParsingString,
  KeyMustBeAString,
  LoneLeadingSurrogateInHexEscape,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  RecursionLimitExceeded,
};

namespace {

using Code = TextReader::Code;

std::string_view code_text(Code c) {
  switch (c) {
    case Code::EofWhileParsingList: return "EOF while parsing a list";
    case Code::EofWhileParsingObject: return "EOF while parsing an object";
    case Code::EofWhileParsingString: return "EOF while parsing a string";
    case Code::EofWhileParsingValue: return "EOF while parsing a value";
    case Code::ExpectedColon: return "expected `:`";
    case Code::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case Code::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case Code::ExpectedSomeIdent: return "expected ident";
    case Code::ExpectedSomeValue: return "expected value";
    case Code::InvalidEscape: return "invalid escape";
    case Code::InvalidNumber: return "invalid number";
    case Code::NumberOutOfRange: return "number out of range";
    case Code::InvalidUnicodeCodePoint: return "invalid unicode code point";
    case Code::ControlCharacterWhileParsingString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case Code::KeyMustBeAString: return "key must be a string";
    case Code::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
    case Code::TrailingComma: return "trailing comma";
    case Code::TrailingCharacters: return "trailing characters";
    case Code::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case Code::RecursionLimitExceeded: return "recursion limit exceeded";
  }
  return "invalid JSON";
}

// Bytes that end the fast scan of a string: controls, the quote, the backslash.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


bool overflows_u64(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t max = ~std::uint64_t{0};
  return a >= max / 10 && (a > max / 10 || b > max % 10);
}

bool overflows_i32(std::int32_t a, std::int32_t b) {
  constexpr std::int32_t max = 2147483647;
  return a >= max / 10 && (a > max / 10 || b > max % 10);
}

}  // namespace

// ---- positions and errors ----

Error TextReader::error_at(Code c, std::size_t index) const {
  Error e{std::string(code_text(c))};
  std::uint32_t line = 1;
  std::uint32_t column = 0;
  for (std::size_t k = 0; k < index; ++k) {
    if (p_[k] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  e.line = line;
  e.column = column;
  return e;
}

Error TextReader::error(Code c) const { return error_at(c, i_); }

Error TextReader::peek_error(Code c) const { return error_at(c, std::min(n_, i_ + 1)); }

Error TextReader::fix_position(Error e) {
  if (e.line != 0) return e;
  Error pos = error_at(Code::TrailingCharacters, i_);
  e.line = pos.line;
  e.column = pos.column;
  return e;
}

int TextReader::parse_whitespace() {
  while (i_ < n_) {
    const char c = p_[i_];
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      ++i_;
    } else {
      return static_cast<unsigned char>(c);
    }
  }
  return -1;
}

Status TextReader::end() {
  if (parse_whitespace() >= 0) return std::unexpected(peek_error(Code::TrailingCharacters));
  return {};
}

Status TextReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    const int c = next();
    if (c < 0) return std::unexpected(error(Code::EofWhileParsingValue));
    if (c != static_cast<unsigned char>(expected)) return std::unexpected(error(Code::ExpectedSomeIdent));
  }
  return {};
}

Error TextReader::peek_invalid_type(const Visitor& v) {
  std::string exp;
  v.expecting(exp);
  return peek_invalid_type(exp);
}

Error TextReader::peek_invalid_type(std::string_view expected) {
  Error err;
  switch (peek_or_null()) {
    case 'n':
      eat();
      if (auto s = parse_ident("ull"); !s) return s.error();
      err = invalid_type(Unexpected::null(), expected);
      break;
    case 't':
      eat();
      if (auto s = parse_ident("rue"); !s) return s.error();
      err = invalid_type(Unexpected::boolean(true), expected);
      break;
    case 'f':
      eat();
      if (auto s = parse_ident("alse"); !s) return s.error();
      err = invalid_type(Unexpected::boolean(false), expected);
      break;
    case '-': {
      eat();
      auto n = parse_integer(false);
      if (!n) return n.error();
      err = invalid_type(n->unexpected(), expected);
      break;
    }
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      auto n = parse_integer(true);
      if (!n) return n.error();
      err = invalid_type(n->unexpected(), expected);
      break;
    }
    case '"': {
      eat();
      auto s = parse_str();
      if (!s) return s.error();
      err = invalid_type(Unexpected::str(*s), expected);
      break;
    }
    case '[': err = invalid_type(Unexpected::seq(), expected); break;
    case '{': err = invalid_type(Unexpected::map(), expected); break;
    default: return peek_error(Code::ExpectedSomeValue);
  }
  return fix_position(std::move(err));
}

// ---- numbers ----

Result<Number> TextReader::parse_integer(bool positive) {
  number_start_ = positive ? i_ : i_ - 1;
  const int c = next();
  if (c < 0) return std::unexpected(error(Code::EofWhileParsingValue));
  if (c == '0') {
    const int p = peek_or_null();
    if (p >= '0' && p <= '9') return std::unexpected(peek_error(Code::InvalidNumber));
    return parse_number(positive, 0);
  }
  if (c >= '1' && c <= '9') {
    std::uint64_t significand = static_cast<std::uint64_t>(c - '0');
    for (;;) {
      const int p = peek_or_null();
      if (p >= '0' && p <= '9') {
        const auto digit = static_cast<std::uint64_t>(p - '0');
        if (overflows_u64(significand, digit)) {
          auto f = parse_long_integer(positive, significand);
          if (!f) return std::unexpected(f.error());
          Number n;
          n.kind = Number::Kind::F64;
          n.f = *f;
          return n;
        }
        eat();
        significand = significand * 10 + digit;
      } else {
        return parse_number(positive, significand);
      }
    }
  }
  return std::unexpected(error(Code::InvalidNumber));
}

Result<Number> TextReader::parse_number(bool positive, std::uint64_t significand) {
  Number n;
  const int p = peek_or_null();
  if (p == '.' || p == 'e' || p == 'E') {
    auto f = p == '.' ? parse_decimal(positive, significand, 0) : parse_exponent(positive, significand, 0);
    if (!f) return std::unexpected(f.error());
    n.kind = Number::Kind::F64;
    n.f = *f;
    return n;
  }
  if (positive) {
    n.kind = Number::Kind::U64;
    n.u = significand;
    return n;
  }
  const auto neg = static_cast<std::int64_t>(0 - significand);
  if (neg >= 0) {
    // -0 and values below the signed range read as doubles.
    n.kind = Number::Kind::F64;
    n.f = -static_cast<double>(significand);
  } else {
    n.kind = Number::Kind::I64;
    n.i = neg;
  }
  return n;
}

Result<double> TextReader::parse_decimal(bool positive, std::uint64_t significand, std::int32_t exponent) {
  eat();
  for (;;) {
    const int p = peek_or_null();
    if (p < '0' || p > '9') break;
    const auto digit = static_cast<std::uint64_t>(p - '0');
    if (overflows_u64(significand, digit)) return parse_decimal_overflow(positive, significand, exponent);
    eat();
    significand = significand * 10 + digit;
    exponent -= 1;
  }
  if (exponent == 0) {
    if (peek() >= 0) return std::unexpected(peek_error(Code::InvalidNumber));
    return std::unexpected(peek_error(Code::EofWhileParsingValue));
  }
  const int p = peek_or_null();
  if (p == 'e' || p == 'E') return parse_exponent(positive, significand, exponent);
  return f64_from_parts(positive, significand, exponent);
}

Result<double> TextReader::parse_exponent(bool positive, std::uint64_t significand, std::int32_t starting_exp) {
  eat();
  bool positive_exp = true;
  const int sign = peek_or_null();
  if (sign == '+') {
    eat();
  } else if (sign == '-') {
    eat();
    positive_exp = false;
  }
  const int c = next();
  if (c < 0) return std::unexpected(error(Code::EofWhileParsingValue));
  if (c < '0' || c > '9') return std::unexpected(error(Code::InvalidNumber));
  std::int32_t exp = c - '0';
  for (;;) {
    const int p = peek_or_null();
    if (p < '0' || p > '9') break;
    eat();
    const std::int32_t digit = p - '0';
    if (overflows_i32(exp, digit)) return parse_exponent_overflow(positive, significand == 0, positive_exp);
    exp = exp * 10 + digit;
  }
  std::int64_t final_exp = positive_exp ? std::int64_t{starting_exp} + exp : std::int64_t{starting_exp} - exp;
  if (final_exp > 2147483647) final_exp = 2147483647;
  if (final_exp < -2147483648LL) final_exp = -2147483648LL;
  return f64_from_parts(positive, significand, static_cast<std::int32_t>(final_exp));
}

Result<double> TextReader::parse_decimal_overflow(bool positive, std::uint64_t significand, std::int32_t exponent) {
  // Further digits no longer fit; they are read over.
  for (int p = peek_or_null(); p >= '0' && p <= '9'; p = peek_or_null()) eat();
  const int p = peek_or_null();
  if (p == 'e' || p == 'E') return parse_exponent(positive, significand, exponent);
  return f64_from_parts(positive, significand, exponent);
}

Result<double> TextReader::parse_exponent_overflow(bool positive, bool zero_significand, bool positive_exp) {
  if (!zero_significand && positive_exp) return std::unexpected(error(Code::NumberOutOfRange));
  for (int p = peek_or_null(); p >= '0' && p <= '9'; p = peek_or_null()) eat();
  return positive ? 0.0 : -0.0;
}

Result<double> TextReader::parse_long_integer(bool positive, std::uint64_t significand) {
  std::int32_t exponent = 0;
  for (;;) {
    const int p = peek_or_null();
    if (p >= '0' && p <= '9') {
      eat();
      exponent += 1;
    } else if (p == '.') {
      return parse_decimal(positive, significand, exponent);
    } else if (p == 'e' || p == 'E') {
      return parse_exponent(positive, significand, exponent);
    } else {
      return f64_from_parts(positive, significand, exponent);
    }
  }
}

Result<double> TextReader::f64_from_parts(bool positive, std::uint64_t significand, std::int32_t exponent) {
  // The value is rounded once from the whole text of the number, so that
  // every double the writer prints reads back as itself.
  (void)positive;
  double f = 0;
  const char* first = p_ + number_start_;
  const char* last = p_ + i_;
  const auto r = std::from_chars(first, last, f);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small to hold: zero, as the scale would have reached it.
    if (significand == 0 || exponent < 0) return *first == '-' ? -0.0 : 0.0;
    return std::unexpected(error(Code::NumberOutOfRange));
  }
  if (std::isinf(f)) return std::unexpected(error(Code::NumberOutOfRange));
  return f;
}

Result<Number> TextReader::read_number_for(std::string_view expected) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  if (peek == '-') {
    eat();
    return parse_integer(false);
  }
  if (peek >= '0' && peek <= '9') return parse_integer(true);
  return std::unexpected(peek_invalid_type(expected));
}

// ---- strings ----

Result<std::string_view> TextReader::parse_str() {
  scratch_.clear();
  std::size_t start = i_;
  bool copied = false;
  for (;;) {
    while (i_ < n_ && !kStringStop[static_cast<unsigned char>(p_[i_])]) ++i_;
    if (i_ == n_) return std::unexpected(error(Code::EofWhileParsingString));
    const char c = p_[i_];
    if (c == '"') {
      std::string_view out;
      if (!copied) {
        out = std::string_view(p_ + start, i_ - start);
      } else {
        scratch_.append(p_ + start, i_ - start);
        out = scratch_;
      }
      ++i_;
      if (!base::valid_utf8(out)) return std::unexpected(error(Code::InvalidUnicodeCodePoint));
      return out;
    }
    if (c == '\\') {
      scratch_.append(p_ + start, i_ - start);
      copied = true;
      ++i_;
      if (auto s = parse_escape(); !s) return std::unexpected(s.error());
      start = i_;
      continue;
    }
    ++i_;
    return std::unexpected(error(Code::ControlCharacterWhileParsingString));
  }
}

Result<std::uint16_t> TextReader::decode_hex_escape() {
  if (i_ + 4 > n_) {
    i_ = n_;
    return std::unexpected(error(Code::EofWhileParsingString));
  }
  std::uint16_t n = 0;
  for (int k = 0; k < 4; ++k) {
    const int v = hex_value(static_cast<unsigned char>(p_[i_]));
    ++i_;
    if (v < 0) return std::unexpected(error(Code::InvalidEscape));
    n = static_cast<std::uint16_t>((n << 4) + v);
  }
  return n;
}

Status TextReader::parse_escape() {
  const int ch = next();
  if (ch < 0) return std::unexpected(error(Code::EofWhileParsingString));
  switch (ch) {
    case '"': scratch_ += '"'; return {};
    case '\\': scratch_ += '\\'; return {};
    case '/': scratch_ += '/'; return {};
    case 'b': scratch_ += '\b'; return {};
    case 'f': scratch_ += '\f'; return {};
    case 'n': scratch_ += '\n'; return {};
    case 'r': scratch_ += '\r'; return {};
    case 't': scratch_ += '\t'; return {};
    case 'u': break;
    default: return std::unexpected(error(Code::InvalidEscape));
  }
  auto n1 = decode_hex_escape();
  if (!n1) return std::unexpected(n1.error());
  if (*n1 >= 0xDC00 && *n1 <= 0xDFFF) return std::unexpected(error(Code::LoneLeadingSurrogateInHexEscape));
  if (*n1 < 0xD800 || *n1 > 0xDBFF) {
    base::append_utf8(scratch_, *n1);
    return {};
  }
  // A leading surrogate must be followed by \u and a trailing one.
  if (i_ >= n_) return std::unexpected(error(Code::EofWhileParsingString));
  if (p_[i_] != '\\') {
    ++i_;
    return std::unexpected(error(Code::UnexpectedEndOfHexEscape));
  }
  ++i_;
  if (i_ >= n_) return std::unexpected(error(Code::EofWhileParsingString));
  if (p_[i_] != 'u') {
    ++i_;
    return std::unexpected(error(Code::UnexpectedEndOfHexEscape));
  }
  ++i_;
  auto n2 = decode_hex_escape();
  if (!n2) return std::unexpected(n2.error());
  if (*n2 < 0xDC00 || *n2 > 0xDFFF) return std::unexpected(error(Code::LoneLeadingSurrogateInHexEscape));
  const std::uint32_t c = ((static_cast<std::uint32_t>(*n1 - 0xD800) << 10) | (*n2 - 0xDC00u)) + 0x10000u;
  base::append_utf8(scratch_, c);
  return {};
}

Status TextReader::ignore_str() {
  for (;;) {
    while (i_ < n_ && !kStringStop[static_cast<unsigned char>(p_[i_])]) ++i_;
    if (i_ == n_) return std::unexpected(error(Code::EofWhileParsingString));
    const char c = p_[i_];
    if (c == '"') {
      ++i_;
      return {};
    }
    if (c == '\\') {
      ++i_;
      const int ch = next();
      if (ch < 0) return std::unexpected(error(Code::EofWhileParsingString));
      switch (ch) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
        case 'u':
          if (auto h = decode_hex_escape(); !h) return std::unexpected(h.error());
          break;
        default: return std::unexpected(error(Code::InvalidEscape));
      }
      continue;
    }
    return std::unexpected(error(Code::ControlCharacterWhileParsingString));
  }
}

// ---- skipping ----

Status TextReader::ignore_integer() {
  const int c = i_ < n_ ? static_cast<unsigned char>(p_[i_++]) : 0;
  if (c == '0') {
    const int p = peek_or_null();
    if (p >= '0' && p <= '9') return std::unexpected(peek_error(Code::InvalidNumber));
  } else if (c >= '1' && c <= '9') {
    for (int p = peek_or_null(); p >= '0' && p <= '9'; p = peek_or_null()) eat();
  } else {
    return std::unexpected(error(Code::InvalidNumber));
  }
  const int p = peek_or_null();
  if (p == '.') return ignore_decimal();
  if (p == 'e' || p == 'E') return ignore_exponent();
  return {};
}

Status TextReader::ignore_decimal() {
  eat();
  bool digit = false;
  for (int p = peek_or_null(); p >= '0' && p <= '9'; p = peek_or_null()) {
    eat();
    digit = true;
  }
  if (!digit) return std::unexpected(peek_error(Code::InvalidNumber));
  const int p = peek_or_null();
  if (p == 'e' || p == 'E') return ignore_exponent();
  return {};
}

Status TextReader::ignore_exponent() {
  eat();
  const int s = peek_or_null();
  if (s == '+' || s == '-') eat();
  const int c = i_ < n_ ? static_cast<unsigned char>(p_[i_++]) : 0;
  if (c < '0' || c > '9') return std::unexpected(error(Code::InvalidNumber));
  for (int p = peek_or_null(); p >= '0' && p <= '9'; p = peek_or_null()) eat();
  return {};
}

Status TextReader::ignore_value() {
  // Iterative, with no depth limit: a member nobody reads may nest freely.
  std::string frames;
  int enclosing = 0;
  for (;;) {
    const int peek = parse_whitespace();
    if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
    int frame = 0;
    switch (peek) {
      case 'n':
        eat();
        if (auto s = parse_ident("ull"); !s) return s;
        break;
      case 't':
        eat();
        if (auto s = parse_ident("rue"); !s) return s;
        break;
      case 'f':
        eat();
        if (auto s = parse_ident("alse"); !s) return s;
        break;
      case '-':
        eat();
        if (auto s = ignore_integer(); !s) return s;
        break;
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        if (auto s = ignore_integer(); !s) return s;
        break;
      case '"':
        eat();
        if (auto s = ignore_str(); !s) return s;
        break;
      case '[':
      case '{':
        if (enclosing) frames += static_cast<char>(enclosing);
        enclosing = 0;
        eat();
        frame = peek;
        break;
      default: return std::unexpected(peek_error(Code::ExpectedSomeValue));
    }

    bool accept_comma;
    if (frame) {
      accept_comma = false;
    } else if (enclosing) {
      accept_comma = true;
      frame = enclosing;
      enclosing = 0;
    } else if (!frames.empty()) {
      accept_comma = true;
      frame = frames.back();
      frames.pop_back();
    } else {
      return {};
    }

    for (;;) {
      const int c = parse_whitespace();
      if (c == ',' && accept_comma) {
        eat();
        break;
      }
      if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
        eat();
        if (frames.empty()) return {};
        frame = frames.back();
        frames.pop_back();
        accept_comma = true;
        continue;
      }
      if (c < 0) {
        return std::unexpected(peek_error(frame == '[' ? Code::EofWhileParsingList : Code::EofWhileParsingObject));
      }
      if (accept_comma) {
        return std::unexpected(peek_error(frame == '[' ? Code::ExpectedListCommaOrEnd : Code::ExpectedObjectCommaOrEnd));
      }
      break;
    }

    if (frame == '{') {
      const int q = parse_whitespace();
      if (q == '"') {
        eat();
      } else if (q >= 0) {
        return std::unexpected(peek_error(Code::KeyMustBeAString));
      } else {
        return std::unexpected(peek_error(Code::EofWhileParsingObject));
      }
      if (auto s = ignore_str(); !s) return s;
      const int colon = parse_whitespace();
      if (colon == ':') {
        eat();
      } else if (colon >= 0) {
        return std::unexpected(peek_error(Code::ExpectedColon));
      } else {
        return std::unexpected(peek_error(Code::EofWhileParsingObject));
      }
    }
    enclosing = frame;
  }
}

// ---- containers ----

class TextReader::Seq final : public SeqAccess {
 public:
  explicit Seq(TextReader& r) : r_(r) {}
  Result<Deserializer*> next() override {
    int peek = r_.parse_whitespace();
    if (peek == ']') return nullptr;
    if (peek == ',' && !first_) {
      r_.eat();
      peek = r_.parse_whitespace();
    } else if (peek >= 0) {
      if (!first_) return std::unexpected(r_.peek_error(Code::ExpectedListCommaOrEnd));
      first_ = false;
    } else {
      return std::unexpected(r_.peek_error(Code::EofWhileParsingList));
    }
    if (peek == ']') return std::unexpected(r_.peek_error(Code::TrailingComma));
    if (peek < 0) return std::unexpected(r_.peek_error(Code::EofWhileParsingValue));
    return &r_;
  }

 private:
  TextReader& r_;
  bool first_ = true;
};

class TextReader::Map final : public MapAccess {
 public:
  explicit Map(TextReader& r) : r_(r) {}
  Result<bool> next_key(std::string_view& key) override {
    int peek = r_.parse_whitespace();
    if (peek == '}') return false;
    if (peek == ',' && !first_) {
      r_.eat();
      peek = r_.parse_whitespace();
    } else if (peek >= 0) {
      if (!first_) return std::unexpected(r_.peek_error(Code::ExpectedObjectCommaOrEnd));
      first_ = false;
    } else {
      return std::unexpected(r_.peek_error(Code::EofWhileParsingObject));
    }
    if (peek == '"') {
      r_.eat();
      auto s = r_.parse_str();
      if (!s) return std::unexpected(s.error());
      key = *s;
      return true;
    }
    if (peek == '}') return std::unexpected(r_.peek_error(Code::TrailingComma));
    if (peek < 0) return std::unexpected(r_.peek_error(Code::EofWhileParsingValue));
    return std::unexpected(r_.peek_error(Code::KeyMustBeAString));
  }
  Result<Deserializer*> value() override {
    if (auto s = r_.parse_object_colon(); !s) return std::unexpected(s.error());
    return &r_;
  }

 private:
  TextReader& r_;
  bool first_ = true;
};

Status TextReader::parse_object_colon() {
  const int c = parse_whitespace();
  if (c == ':') {
    eat();
    return {};
  }
  if (c >= 0) return std::unexpected(peek_error(Code::ExpectedColon));
  return std::unexpected(peek_error(Code::EofWhileParsingObject));
}

Status TextReader::end_seq() {
  const int c = parse_whitespace();
  if (c == ']') {
    eat();
    return {};
  }
  if (c == ',') {
    eat();
    if (parse_whitespace() == ']') return std::unexpected(peek_error(Code::TrailingComma));
    return std::unexpected(peek_error(Code::TrailingCharacters));
  }
  if (c >= 0) return std::unexpected(peek_error(Code::TrailingCharacters));
  return std::unexpected(peek_error(Code::EofWhileParsingList));
}

Status TextReader::end_map() {
  const int c = parse_whitespace();
  if (c == '}') {
    eat();
    return {};
  }
  if (c == ',') return std::unexpected(peek_error(Code::TrailingComma));
  if (c >= 0) return std::unexpected(peek_error(Code::TrailingCharacters));
  return std::unexpected(peek_error(Code::EofWhileParsingObject));
}

// The body of an array: the visitor runs, then the closing bracket is read
// even when the visitor failed (its error wins, and gets the position after).
Status TextReader::seq_body(Visitor& v) {
  if (--remaining_depth_ == 0) return std::unexpected(peek_error(Code::RecursionLimitExceeded));
  eat();
  Seq seq(*this);
  Status ret = v.visit_seq(seq);
  ++remaining_depth_;
  Status closing = end_seq();
  if (!ret) return ret;
  return closing;
}

Status TextReader::map_body(Visitor& v) {
  if (--remaining_depth_ == 0) return std::unexpected(peek_error(Code::RecursionLimitExceeded));
  eat();
  Map map(*this);
  Status ret = v.visit_map(map);
  ++remaining_depth_;
  Status closing = end_map();
  if (!ret) return ret;
  return closing;
}

// ---- the reads ----

Status TextReader::read_bool(bool& out) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  if (peek == 't') {
    eat();
    if (auto s = parse_ident("rue"); !s) return s;
    out = true;
    return {};
  }
  if (peek == 'f') {
    eat();
    if (auto s = parse_ident("alse"); !s) return s;
    out = false;
    return {};
  }
  return std::unexpected(peek_invalid_type("a boolean"));
}

Status TextReader::read_unsigned(std::uint64_t& out, IntWidth w) {
  auto n = read_number_for(width_name(w));
  if (!n) return std::unexpected(n.error());
  if (auto s = number_to_unsigned(*n, w, out); !s) return std::unexpected(fix_position(s.error()));
  return {};
}

Status TextReader::read_signed(std::int64_t& out, IntWidth w) {
  auto n = read_number_for(width_name(w));
  if (!n) return std::unexpected(n.error());
  if (auto s = number_to_signed(*n, w, out); !s) return std::unexpected(fix_position(s.error()));
  return {};
}

Status TextReader::read_float(double& out, bool is_f32) {
  auto n = read_number_for(is_f32 ? "f32" : "f64");
  if (!n) return std::unexpected(n.error());
  out = number_to_float(*n);
  return {};
}

Status TextReader::read_string(std::string& out) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  if (peek != '"') return std::unexpected(peek_invalid_type("a string"));
  eat();
  auto s = parse_str();
  if (!s) return std::unexpected(s.error());
  out.assign(s->data(), s->size());
  return {};
}

Result<bool> TextReader::read_null() {
  if (parse_whitespace() != 'n') return false;
  eat();
  if (auto s = parse_ident("ull"); !s) return std::unexpected(s.error());
  return true;
}

Status TextReader::read_struct(Visitor& v) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  Status s;
  if (peek == '[') {
    s = seq_body(v);
  } else if (peek == '{') {
    s = map_body(v);
  } else {
    return std::unexpected(peek_invalid_type(v));
  }
  if (!s) return std::unexpected(fix_position(s.error()));
  return s;
}

Status TextReader::read_seq(Visitor& v) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  if (peek != '[') return std::unexpected(peek_invalid_type(v));
  Status s = seq_body(v);
  if (!s) return std::unexpected(fix_position(s.error()));
  return s;
}

Status TextReader::read_map(Visitor& v) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  if (peek != '{') return std::unexpected(peek_invalid_type(v));
  Status s = map_body(v);
  if (!s) return std::unexpected(fix_position(s.error()));
  return s;
}

Status TextReader::read_variant_name(std::span<const std::string_view> names, std::size_t& index) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  if (peek != '"') return std::unexpected(peek_invalid_type("variant identifier"));
  eat();
  auto s = parse_str();
  if (!s) return std::unexpected(s.error());
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] == *s) {
      index = k;
      return {};
    }
  }
  return std::unexpected(fix_position(unknown_variant(*s, names)));
}

Status TextReader::read_identifier(std::span<const std::string_view> names, std::size_t& index) {
  return read_variant_name(names, index);
}

Status TextReader::read_enum(std::span<const std::string_view> names, std::size_t& index) {
  const int peek = parse_whitespace();
  if (peek == '"') return read_variant_name(names, index);
  if (peek == '{') {
    if (--remaining_depth_ == 0) return std::unexpected(peek_error(Code::RecursionLimitExceeded));
    eat();
    if (auto s = read_variant_name(names, index); !s) return s;
    if (auto s = parse_object_colon(); !s) return s;
    // The variant carries nothing: its value must be null.
    const int v = parse_whitespace();
    if (v < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
    if (v != 'n') return std::unexpected(peek_invalid_type("unit"));
    eat();
    if (auto s = parse_ident("ull"); !s) return s;
    ++remaining_depth_;
    const int close = parse_whitespace();
    if (close == '}') {
      eat();
      return {};
    }
    if (close >= 0) return std::unexpected(error(Code::ExpectedSomeValue));
    return std::unexpected(error(Code::EofWhileParsingObject));
  }
  if (peek >= 0) return std::unexpected(peek_error(Code::ExpectedSomeValue));
  return std::unexpected(peek_error(Code::EofWhileParsingValue));
}

Status TextReader::read_any(Visitor& v) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  Status s;
  switch (peek) {
    case 'n':
      eat();
      if (auto t = parse_ident("ull"); !t) return t;
      s = v.visit_null();
      break;
    case 't':
      eat();
      if (auto t = parse_ident("rue"); !t) return t;
      s = v.visit_bool(true);
      break;
    case 'f':
      eat();
      if (auto t = parse_ident("alse"); !t) return t;
      s = v.visit_bool(false);
      break;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      if (peek == '-') eat();
      auto n = parse_integer(peek != '-');
      if (!n) return std::unexpected(n.error());
      switch (n->kind) {
        case Number::Kind::U64: s = v.visit_u64(n->u); break;
        case Number::Kind::I64: s = v.visit_i64(n->i); break;
        case Number::Kind::F64: s = v.visit_f64(n->f); break;
      }
      break;
    }
    case '"': {
      eat();
      auto str = parse_str();
      if (!str) return std::unexpected(str.error());
      s = v.visit_str(*str);
      break;
    }
    case '[': s = seq_body(v); break;
    case '{': s = map_body(v); break;
    default: return std::unexpected(peek_error(Code::ExpectedSomeValue));
  }
  if (!s) return std::unexpected(fix_position(s.error()));
  return s;
}

Status TextReader::skip() { return ignore_value(); }

}  // namespace corvalith::json
