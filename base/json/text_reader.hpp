// The reader of JSON text: one value with optional white space around it,
// nested at most 127 levels, with the reader's own messages and the line and
// column of the first fault. Keys and strings are UTF-8 checked.
#pragma once

#include <string>
#include <string_view>

#include "base/json/deserializer.hpp"

namespace corvalith::json {

// One cursor, i_, walks borrowed text. The parse_ methods decode what they pass, while the ignore_
// methods move past the same syntax and keep nothing of it.
class TextReader final : public Deserializer {
 public:
  // The text is not copied, so it must outlive the reader and the views parse_str returns. Its
  // length is kept beside the pointer, so no terminating zero is needed.
  explicit TextReader(std::string_view text) : p_(text.data()), n_(text.size()) {}

  // After the value only white space may follow ("trailing characters").
  Status end();

  Status read_bool(bool& out) override;
  Status read_unsigned(std::uint64_t& out, IntWidth w) override;
  Status read_signed(std::int64_t& out, IntWidth w) override;
  Status read_float(double& out, bool is_f32) override;
  Status read_string(std::string& out) override;
  Result<bool> read_null() override;
  Status read_struct(Visitor& v) override;
  Status read_seq(Visitor& v) override;
  Status read_map(Visitor& v) override;
  Status read_enum(std::span<const std::string_view> names, std::size_t& index) override;
  Status read_identifier(std::span<const std::string_view> names, std::size_t& index) override;
  Status read_any(Visitor& v) override;
  Status skip() override;
  Error fix_position(Error e) override;

  enum class Code : std::uint8_t {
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

 private:
  class Seq;
  class Map;
  friend class Seq;
  friend class Map;

  // The cast keeps bytes from 0x80 up at 128 to 255, so none of them can be mistaken for the -1
  // that means end of input.
  int peek() const { return i_ < n_ ? static_cast<unsigned char>(p_[i_]) : -1; }
  // Zero at the end fails a digit or letter test, so number code needs no separate end check. A
  // real zero byte looks the same; use peek() where the two must differ.
  int peek_or_null() const { return i_ < n_ ? static_cast<unsigned char>(p_[i_]) : 0; }
  int next() { return i_ < n_ ? static_cast<unsigned char>(p_[i_++]) : -1; }
  // Has no bounds check: call it only after a peek has shown a byte, or i_ passes n_.
  void eat() { ++i_; }
  // Returns the first byte that is not white space, still unread, or a negative value at the end.
  int parse_whitespace();

  Error error(Code c) const;
  Error peek_error(Code c) const;
  Error error_at(Code c, std::size_t index) const;
  Error peek_invalid_type(std::string_view expected);
  Error peek_invalid_type(const Visitor& v);

  Status parse_ident(std::string_view rest);
  Result<Number> parse_integer(bool positive);
  Result<Number> parse_number(bool positive, std::uint64_t significand);
  Result<double> parse_decimal(bool positive, std::uint64_t significand, std::int32_t exponent);
  Result<double> parse_exponent(bool positive, std::uint64_t significand, std::int32_t starting_exp);
  Result<double> parse_decimal_overflow(bool positive, std::uint64_t significand, std::int32_t exponent);
  Result<double> parse_exponent_overflow(bool positive, bool zero_significand, bool positive_exp);
  Result<double> parse_long_integer(bool positive, std::uint64_t significand);
  Result<double> f64_from_parts(bool positive, std::uint64_t significand, std::int32_t exponent);
  Result<Number> read_number_for(std::string_view expected);

  // After the opening quote: the string's text, borrowed from the input or
  // from scratch_, valid until the next string is read.
  Result<std::string_view> parse_str();
  Status ignore_str();
  Status parse_escape();
  Result<std::uint16_t> decode_hex_escape();

  Status ignore_value();
  Status ignore_integer();
  Status ignore_decimal();
  Status ignore_exponent();

  Status parse_object_colon();
  Status end_seq();
  Status end_map();
  Status seq_body(Visitor& v);
  Status map_body(Visitor& v);
  Status read_variant_name(std::span<const std::string_view> names, std::size_t& index);

  const char* p_;
  std::size_t n_;
  std::size_t i_ = 0;
  // Index of the number's first byte, minus sign included. parse_integer sets it and
  // f64_from_parts converts the text from there.
  std::size_t number_start_ = 0;
  int remaining_depth_ = 128;
  // Holds a string only once an escape forces a copy. parse_str clears it on entry, which ends the
  // life of an earlier view into it.
  std::string scratch_;
};

}  // namespace corvalith::json
