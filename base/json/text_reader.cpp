#include "base/json/text_reader.hpp"

#include <algorithm>

namespace corvalith::json {


namespace {

using Code = TextReader::Code;

std::string_view code_text(Code c) {
  // There is no default case, so a compiler can warn when a new code lacks a text; the return
  // after the switch serves values outside the enum.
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

// For use once the offending character has been consumed, so the index already counts it.
Error TextReader::error(Code c) const { return error_at(c, i_); }

// For use while the offending character is still unread: one more is added to count it, held at
// the buffer's length when the input has ended.
Error TextReader::peek_error(Code c) const { return error_at(c, std::min(n_, i_ + 1)); }

Error TextReader::fix_position(Error e) {
  // Lines start at 1, so 0 means no position yet. The innermost read to see the error sets it, and
  // outer reads leave it alone. The code passed below serves only to compute a position; its text
  // is dropped.
  if (e.line != 0) return e;
  Error pos = error_at(Code::TrailingCharacters, i_);
  e.line = pos.line;
  e.column = pos.column;
  return e;
}

// Returns the next character without consuming it, or -1 at the end of input. The cast to unsigned
// char keeps bytes from 0x80 up from turning negative and passing for the end.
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

// The caller has already consumed the first letter, so `rest` is "ull" for null. Each letter is
// consumed before it is compared, which is why the plain error() position falls on the wrong
// letter: column 4 for "nulx".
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

// Builds the error for a value of the wrong kind. Scalars are read in full first, so the message
// can quote them and a malformed one is reported as bad syntax instead. The position is then the
// end of the value: column 4 for `true` where a string was wanted.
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
    // Containers are named by kind alone and stay unread, so the position is just before the
    // bracket.
    case '[': err = invalid_type(Unexpected::seq(), expected); break;
    case '{': err = invalid_type(Unexpected::map(), expected); break;
    default: return peek_error(Code::ExpectedSomeValue);
  }
  return fix_position(std::move(err));
}

// ---- containers ----

class TextReader::Seq final : public SeqAccess {
 public:
  // Steps through an array whose opening bracket is already consumed. The closing one is seen here
  // but left for end_seq.
  explicit Seq(TextReader& r) : r_(r) {}
  Result<Deserializer*> next() override {
    int peek = r_.parse_whitespace();
    if (peek == ']') return nullptr;
    // A comma counts as a separator only after the first element. In `[,1]` it is left in place,
    // and the read of the first element meets it.
    if (peek == ',' && !first_) {
      r_.eat();
      peek = r_.parse_whitespace();
    } else if (peek >= 0) {
      if (!first_) return std::unexpected(r_.peek_error(Code::ExpectedListCommaOrEnd));
      first_ = false;
    } else {
      return std::unexpected(r_.peek_error(Code::EofWhileParsingList));
    }
    // A bracket can be here only after a comma, as in `[1,]`, since a plain end returned above.
    // Likewise input that stops after the comma lacks a value, while `[1` alone lacks the rest of
    // the list.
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
  // The object counterpart of Seq. Calls must alternate: next_key reads the key, and value()
  // consumes the colon before the member's value can be read.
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
    // Only a quoted key is accepted; `{1:2}` and `{,` both end in the error that a key must be a
    // string.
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
  // Elements the visitor didn't take are an error, not skipped: if it stops after the 1 of
  // `[1,2]`, the 2 is reported as trailing characters. The comma is consumed first to tell that
  // from `[1,]`.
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
  // Unlike in end_seq, a comma is reported at once and at its own place, with no look at what
  // follows.
  if (c == ',') return std::unexpected(peek_error(Code::TrailingComma));
  if (c >= 0) return std::unexpected(peek_error(Code::TrailingCharacters));
  return std::unexpected(peek_error(Code::EofWhileParsingObject));
}

// The body of an array: the visitor runs, then the closing bracket is read
// even when the visitor failed (its error wins, and gets the position after).
Status TextReader::seq_body(Visitor& v) {
  // The container that brings the counter to 0 is refused before its bracket is consumed: with 3
  // left, two nested arrays open and the third fails.
  if (--remaining_depth_ == 0) return std::unexpected(peek_error(Code::RecursionLimitExceeded));
  eat();
  Seq seq(*this);
  Status ret = v.visit_seq(seq);
  // Given back as soon as the body is done, so depth counts nesting and not the containers that
  // stand side by side.
  ++remaining_depth_;
  Status closing = end_seq();
  if (!ret) return ret;
  return closing;
}

Status TextReader::map_body(Visitor& v) {
  // Counts on the same counter as arrays, so mixed nesting adds up to one depth.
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

// Works in two steps: the text is read as a number of any size, then fitted to the width. A 300
// meant for a u8 fails in the second step, whose error has no position yet and gets the one after
// the digits.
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
  // The result is a double in both cases; `is_f32` only picks the type name in the error, and
  // narrowing is left to the caller.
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
  // On false only whitespace has been consumed, so the caller can go on to read the value. The end
  // of input also gives false and is left for that next read to report. Once an `n` is seen there
  // is no way back, as no other JSON value starts with it.
  if (parse_whitespace() != 'n') return false;
  eat();
  if (auto s = parse_ident("ull"); !s) return std::unexpected(s.error());
  return true;
}

Status TextReader::read_struct(Visitor& v) {
  const int peek = parse_whitespace();
  if (peek < 0) return std::unexpected(peek_error(Code::EofWhileParsingValue));
  Status s;
  // A record may also come as an array; the visitor then gets its values through visit_seq,
  // without names.
  if (peek == '[') {
    s = seq_body(v);
  } else if (peek == '{') {
    s = map_body(v);
  } else {
    return std::unexpected(peek_invalid_type(v));
  }
  // An error the visitor raised without a position gets it here, after the closing bracket when
  // that was read: one raised over `{}` ends up at column 2.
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

// Looks the string up in `names` and sets `index` only on a match. An unknown name is reported at
// the position after its closing quote.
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

// Takes a bare name, `"red"`, or an object with that name as its one key and null as its value,
// `{"red":null}`.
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
    // Only the success path needs the count back; the returns above end the read with an error.
    ++remaining_depth_;
    const int close = parse_whitespace();
    if (close == '}') {
      eat();
      return {};
    }
    // These two use error(), so the position is the end of what was read: in `{"red":null,"x":1}`
    // that is column 11, after the null, not the comma at 12.
    if (close >= 0) return std::unexpected(error(Code::ExpectedSomeValue));
    return std::unexpected(error(Code::EofWhileParsingObject));
  }
  if (peek >= 0) return std::unexpected(peek_error(Code::ExpectedSomeValue));
  return std::unexpected(peek_error(Code::EofWhileParsingValue));
}

// Lets the text choose the kind: the first character picks the visitor call. Syntax errors return
// directly with the position they have; only what a visitor returns goes through fix_position at
// the end.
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
      // The minus is consumed here and its meaning passed on as the flag. `peek` is a copy, so it
      // still holds the minus afterwards.
      if (peek == '-') eat();
      auto n = parse_integer(peek != '-');
      if (!n) return std::unexpected(n.error());
      // The visitor is told the kind the number was parsed as, so one input position can lead to
      // any of three calls.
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
