// The pull-reading interface behind every JSON reader of the program. Three
// sources implement it: JSON text (with positions and the depth limit), a parsed
// Value, and the buffered members of a tagged union. Forms (base/json/form.hpp)
// drive it; most code never calls it directly.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/json/error.hpp"

namespace corvalith::json {

class Deserializer;

// The integer widths a member can hold; the name is the one the messages use.
enum class IntWidth : std::uint8_t { U8, U16, U32, U64, I8, I16, I32, I64 };
std::string_view width_name(IntWidth w);

class SeqAccess {
 public:
  // The reader for the next element, or nullptr after the last one.
  virtual Result<Deserializer*> next() = 0;

 protected:
  ~SeqAccess() = default;
};

class MapAccess {
 public:
  // Reads the next key into `key` (valid until the next call); false at the end.
  virtual Result<bool> next_key(std::string_view& key) = 0;
  // The reader for the value of the key just read.
  virtual Result<Deserializer*> value() = 0;

 protected:
  ~MapAccess() = default;
};

// What a reader calls back with once it sees an object or an array.
class Visitor {
 public:
  virtual void expecting(std::string& out) const = 0;
  virtual Status visit_map(MapAccess& map);
  virtual Status visit_seq(SeqAccess& seq);
  // Scalars, only for readers of any value (read_any).
  virtual Status visit_null();
  virtual Status visit_bool(bool v);
  virtual Status visit_u64(std::uint64_t v);
  virtual Status visit_i64(std::int64_t v);
  virtual Status visit_f64(double v);
  virtual Status visit_str(std::string_view v);

  Error wrong_type(const Unexpected& u) const;

 protected:
  ~Visitor() = default;
};

class Deserializer {
 public:
  virtual Status read_bool(bool& out) = 0;
  virtual Status read_unsigned(std::uint64_t& out, IntWidth w) = 0;
  virtual Status read_signed(std::int64_t& out, IntWidth w) = 0;
  // Any JSON number; `is_f32` only changes the expected text of errors.
  virtual Status read_float(double& out, bool is_f32) = 0;
  virtual Status read_string(std::string& out) = 0;
  // Reads a null and answers true, or leaves anything else for the caller.
  virtual Result<bool> read_null() = 0;
  // A record: object or array. `unit` variants of unions use the same call.
  virtual Status read_struct(Visitor& v) = 0;
  virtual Status read_seq(Visitor& v) = 0;
  virtual Status read_map(Visitor& v) = 0;
  // A plain enumeration: a string, or an object with one member holding null.
  virtual Status read_enum(std::span<const std::string_view> names, std::size_t& index) = 0;
  // A variant name (the tag of a tagged union); buffered values also take the
  // variant's position as an integer.
  virtual Status read_identifier(std::span<const std::string_view> names, std::size_t& index) = 0;
  virtual Status read_any(Visitor& v) = 0;
  virtual Status skip() = 0;

  // Gives a positionless error the reader's current position (text only).
  virtual Error fix_position(Error e) { return e; }

 protected:
  ~Deserializer() = default;
};

// A JSON number as read: non-negative integers are unsigned, negative ones
// signed, everything else (fractions, exponents, -0, out of range) a double.
struct Number {
  enum class Kind : std::uint8_t { U64, I64, F64 };
  Kind kind = Kind::U64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;

  Unexpected unexpected() const;
};

// The checks of a number against a member's width, with the reader's messages
// (no position yet).
Status number_to_unsigned(const Number& n, IntWidth w, std::uint64_t& out);
Status number_to_signed(const Number& n, IntWidth w, std::int64_t& out);
double number_to_float(const Number& n);

}  // namespace corvalith::json
