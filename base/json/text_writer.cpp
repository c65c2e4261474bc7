/*
 * Turns values into JSON text, compact or indented by two spaces. Serializer::write_value walks a
 * tree and issues one call per scalar, key, begin or end; TextWriter appends the text for each
 * call. To place commas and line breaks it keeps an element count for each open container in
 * counts_, and after_key_ marks that a member's value is due. Calls must therefore nest properly,
 * with a key before each member's value.
 */
#include <array>
#include <cmath>

#include "base/json/number_text.hpp"
#include "base/json/serializer.hpp"
#include "base/json/value.hpp"

namespace corvalith::json {

namespace {

// 0: written as is; 'u': \u00xx; else the short escape letter.
constexpr std::array<char, 256> kEscape = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

}  // namespace

void append_quoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const char e = kEscape[c];
    if (!e) continue;
    out.append(s.data() + start, i - start);
    start = i + 1;
    out += '\\';
    if (e == 'u') {
      out += "u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += e;
    }
  }
  out.append(s.data() + start, s.size() - start);
  out += '"';
}

void Serializer::write_value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: write_null(); return;
    case Value::value_t::boolean: write_bool(v.get_ref<const Value::boolean_t&>()); return;
    case Value::value_t::number_integer: write_i64(v.get_ref<const Value::number_integer_t&>()); return;
    case Value::value_t::number_unsigned: write_u64(v.get_ref<const Value::number_unsigned_t&>()); return;
    case Value::value_t::number_float: write_f64(v.get_ref<const Value::number_float_t&>()); return;
    case Value::value_t::string: write_string(v.get_ref<const Value::string_t&>()); return;
    case Value::value_t::array:
      begin_array();
      for (const auto& e : v.get_ref<const Value::array_t&>()) write_value(e);
      end_array();
      return;
    case Value::value_t::object:
      begin_object();
      for (const auto& [k, e] : v.get_ref<const Value::object_t&>()) {
        key(k);
        write_value(e);
      }
      end_object();
      return;
    // Kinds with no JSON form, such as nlohmann's binary, come out as null.
    default: write_null(); return;
  }
}

void TextWriter::newline_indent() {
  out_ += '\n';
  out_.append(counts_.size() * 2, ' ');
}

// Runs before a value is written. A member's value skips the comma and indent, because key() has
// already placed them and counted the member.
void TextWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  // Tests the count before raising it, so the first element gets no comma.
  if (counts_.back()++ > 0) out_ += ',';
  if (pretty_) newline_indent();
}

void TextWriter::write_null() {
  before_value();
  out_ += "null";
}

void TextWriter::write_bool(bool v) {
  before_value();
  out_ += v ? "true" : "false";
}

void TextWriter::write_u64(std::uint64_t v) {
  before_value();
  append_u64(out_, v);
}

void TextWriter::write_i64(std::int64_t v) {
  before_value();
  append_i64(out_, v);
}

void TextWriter::write_f64(double v) {
  before_value();
  // JSON has no spelling for NaN or infinity.
  if (std::isfinite(v)) {
    append_f64(out_, v);
  } else {
    out_ += "null";
  }
}

void TextWriter::write_f32(float v) {
  before_value();
  if (std::isfinite(v)) {
    append_f32(out_, v);
  } else {
    out_ += "null";
  }
}

void TextWriter::write_string(std::string_view v) {
  before_value();
  append_quoted(out_, v);
}

void TextWriter::begin_array() {
  before_value();
  out_ += '[';
  counts_.push_back(0);
}

// Popping before the indent puts the bracket at the level of its opening line. An empty array
// skips the break and stays [] in pretty form too.
void TextWriter::end_array() {
  const bool any = counts_.back() > 0;
  counts_.pop_back();
  if (pretty_ && any) newline_indent();
  out_ += ']';
}

void TextWriter::begin_object() {
  before_value();
  out_ += '{';
  counts_.push_back(0);
}

void TextWriter::key(std::string_view k) {
  if (counts_.back()++ > 0) out_ += ',';
  if (pretty_) newline_indent();
  append_quoted(out_, k);
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
}

void TextWriter::end_object() {
  const bool any = counts_.back() > 0;
  counts_.pop_back();
  if (pretty_ && any) newline_indent();
  out_ += '}';
}

}  // namespace corvalith::json
