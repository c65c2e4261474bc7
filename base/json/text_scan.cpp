// The scanning half of the text reader: numbers, strings and values read over.
#include <array>
#include <charconv>
#include <cmath>

#include "base/json/text_reader.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::json {

namespace {

using Code = TextReader::Code;

// Bytes that end the fast scan of a string: controls, the quote, the backslash.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> t{};
  // Bytes from 0x80 up stay false, so multi-byte UTF-8 passes through the fast scan, and parse_str
  // checks it in one go at the closing quote.
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();



// Tells whether a * 10 + b would exceed 64 bits, without computing it. The limit splits into
// 1844674407370955161 and 5, so with that a the digit 5 still fits and 6 does not. The digit b
// must be 0 to 9.
bool overflows_u64(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t max = ~std::uint64_t{0};
  return a >= max / 10 && (a > max / 10 || b > max % 10);
}

bool overflows_i32(std::int32_t a, std::int32_t b) {
  constexpr std::int32_t max = 2147483647;
  return a >= max / 10 && (a > max / 10 || b > max % 10);
}

}  // namespace

// ---- numbers ----

Result<Number> TextReader::parse_integer(bool positive) {
  // With a minus sign the caller has already moved past it, so the number's text begins one byte
  // back.
  number_start_ = positive ? i_ : i_ - 1;
  const int c = next();
  if (c < 0) return std::unexpected(error(Code::EofWhileParsingValue));
  if (c == '0') {
    const int p = peek_or_null();
    // A zero may not be followed by a digit: 01 fails here, while 0, 0.5 and 0e1 go on to
    // parse_number.
    if (p >= '0' && p <= '9') return std::unexpected(peek_error(Code::InvalidNumber));
    return parse_number(positive, 0);
  }
  if (c >= '1' && c <= '9') {
    std::uint64_t significand = static_cast<std::uint64_t>(c - '0');
    for (;;) {
      const int p = peek_or_null();
      if (p >= '0' && p <= '9') {
        const auto digit = static_cast<std::uint64_t>(p - '0');
        // The digit that does not fit stays unread, so parse_long_integer counts it. For
        // 18446744073709551616 the significand stops at 1844674407370955161 and the last 6 raises
        // the exponent to 1.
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

// Settles the kind once the leading digits are read: a fraction or exponent makes a double,
// otherwise the sign picks U64 or I64. Thus 7 is U64, -7 is I64 and 7.0 is F64.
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
  // Negation is done unsigned, where wrapping is defined. 9223372036854775808 becomes the lowest
  // int64 and stays negative; 9223372036854775809 wraps to a positive value, which shows it does
  // not fit. Zero stays zero, and only a double can keep its minus sign.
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

// Adds the written exponent to the scale the fraction left: 1.5e3 comes in as 15 with -1 and ends
// with 2. At least one digit must follow the optional sign.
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
  // The sum is taken in 64 bits and clamped, because a plain narrowing could flip its sign, and
  // f64_from_parts uses that sign to tell underflow from overflow. With -5 and e-2147483647 the
  // sum -2147483652 becomes -2147483648.
  std::int64_t final_exp = positive_exp ? std::int64_t{starting_exp} + exp : std::int64_t{starting_exp} - exp;
  if (final_exp > 2147483647) final_exp = 2147483647;
  if (final_exp < -2147483648LL) final_exp = -2147483648LL;
  return f64_from_parts(positive, significand, static_cast<std::int32_t>(final_exp));
}

// The exponent stays as it is, since a dropped fraction digit does not change the scale. No
// precision is lost, because f64_from_parts converts from the text.
Result<double> TextReader::parse_decimal_overflow(bool positive, std::uint64_t significand, std::int32_t exponent) {
  // Further digits no longer fit; they are read over.
  for (int p = peek_or_null(); p >= '0' && p <= '9'; p = peek_or_null()) eat();
  const int p = peek_or_null();
  if (p == 'e' || p == 'E') return parse_exponent(positive, significand, exponent);
  return f64_from_parts(positive, significand, exponent);
}

// An exponent beyond 32 bits decides the result alone: 1e99999999999 is out of range, while
// 1e-99999999999 and 0e99999999999 are zero with the number's sign. The remaining digits are still
// consumed so that the cursor ends after the number.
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
  // Conversion covers number_start_ up to the cursor, so callers must have consumed the whole
  // number first. The significand and exponent only serve the range decision below.
  const char* first = p_ + number_start_;
  const char* last = p_ + i_;
  const auto r = std::from_chars(first, last, f);
  // from_chars reports overflow and underflow with the same code and leaves f unchanged, so the
  // scale decides: 1e-400 has exponent -400 and gives zero, 1e400 has 400 and fails.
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
    // The minus sign must be consumed first, since parse_integer(false) steps back one byte to
    // find the number's start.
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
      // The check covers the finished text, so raw bytes and decoded escapes are tested together
      // and a sequence is not split at the edge of a run.
      if (!base::valid_utf8(out)) return std::unexpected(error(Code::InvalidUnicodeCodePoint));
      return out;
    }
    if (c == '\\') {
      // The plain run goes in before the escape is decoded, to keep the order. For a\nb the buffer
      // gets a, then the newline, and b follows at the closing quote.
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

// Reads four hex digits, high digit first, so 00e9 gives 0xE9. With fewer than four bytes left it
// moves to the end and reports an unfinished string without looking at them.
Result<std::uint16_t> TextReader::decode_hex_escape() {
  if (i_ + 4 > n_) {
    i_ = n_;
    return std::unexpected(error(Code::EofWhileParsingString));
  }
  std::uint16_t n = 0;
  for (int k = 0; k < 4; ++k) {
    const int v = base::hex_digit_value(p_[i_]);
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
  // Each half carries ten bits above an offset of 0x10000. For D83D and DE00 they are 0x3D and
  // 0x200, which join to 0xF600 and give 0x1F600.
  const std::uint32_t c = ((static_cast<std::uint32_t>(*n1 - 0xD800) << 10) | (*n2 - 0xDC00u)) + 0x10000u;
  base::append_utf8(scratch_, c);
  return {};
}

// Finds the closing quote without building text, so scratch_ and a view into it stay intact.
// Escapes must still be stepped over, or the quote in \" would end the string early.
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

// No value is formed, so size does not matter: 1e999 is read over, although reading it as a number
// fails.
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
  // Holds the bracket of the innermost open container while one of its values is read; frames
  // holds those outside it. In [[1],2] frames is [ while 1 is read, and empty again by the time 2
  // is.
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
      // Straight after an opening bracket a closing one may follow but a comma may not.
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

    // Closes as many containers as end here, as with the two brackets in [[1]], until a comma or a
    // first element leads back to reading a value.
    for (;;) {
      const int c = parse_whitespace();
      if (c == ',' && accept_comma) {
        eat();
        break;
      }
      if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
        eat();
        if (frames.empty()) return {};
        // The closed container is itself a finished value of the one outside, so a comma or
        // another closing bracket may come next.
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

    // The key and colon are consumed here, so the outer loop meets values only.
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

}  // namespace corvalith::json
