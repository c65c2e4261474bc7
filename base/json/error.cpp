/*
 * Builds the message texts of JSON errors. describe words what the reader met, with strings
 * escaped by debug_quoted, and one_of lists the names that would have been accepted; the error
 * functions put these phrases into an Error whose line stays 0. to_text then adds a position only
 * if a line has been filled in since.
 */
#include "base/json/error.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/text/decimal.hpp"

namespace corvalith::json {
namespace {

// Whether a character is shown as itself when a message quotes a string:
// not controls, format characters, separators other than the space,
// surrogates, private-use or unassigned code points.
bool printable(UChar32 c) {
  // The plain space is itself a space separator, so it has to be let through before the switch; a
  // no-break space is escaped.
  if (c == ' ') return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

// A string quoted the way the reader's messages quote what they met.
std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto n = static_cast<std::int32_t>(s.size());
  std::int32_t i = 0;
  bool first = true;
  while (i < n) {
    // U8_NEXT moves i past the whole character, so its first byte is remembered here for the copy
    // below.
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) c = 0xFFFD;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        // A combining mark is escaped where it would attach to the quote.
        if (!printable(c) || (first && u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND))) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
          out.append(s.data() + start, static_cast<std::size_t>(i - start));
        }
    }
    first = false;
  }
  out += '"';
  return out;
}

}  // namespace

std::string to_text(const Error& e) {
  if (e.line == 0) return e.message;
  return fmt::format("{} at line {} column {}", e.message, e.line, e.column);
}

std::string describe(const Unexpected& u) {
  using K = Unexpected::Kind;
  switch (u.kind) {
    // invalid_type words a null itself, so this text appears through invalid_value or a direct
    // call.
    case K::Null: return "unit value";
    case K::Bool: return u.b ? "boolean `true`" : "boolean `false`";
    case K::Unsigned: return fmt::format("integer `{}`", u.u);
    case K::Signed: return fmt::format("integer `{}`", u.i);
    case K::Float: return fmt::format("floating point `{}`", base::plain_decimal(u.f));
    case K::Str: return "string " + debug_quoted(u.s);
    case K::Seq: return "sequence";
    case K::Map: return "map";
    case K::UnitVariant: return "unit variant";
  }
  // Reached only if kind holds none of the listed values.
  return "value";
}

Error invalid_type(const Unexpected& u, std::string_view expected) {
  // The reader names a null "null" here, unlike in its other messages.
  if (u.kind == Unexpected::Kind::Null) return {fmt::format("invalid type: null, expected {}", expected)};
  return {fmt::format("invalid type: {}, expected {}", describe(u), expected)};
}

Error invalid_value(const Unexpected& u, std::string_view expected) {
  return {fmt::format("invalid value: {}, expected {}", describe(u), expected)};
}

// With 1 and "struct Note with 2 elements" the message is "invalid length 1, expected struct Note
// with 2 elements".
Error invalid_length(std::size_t len, std::string_view expected) {
  return {fmt::format("invalid length {}, expected {}", len, expected)};
}

Error missing_field(std::string_view name) { return {fmt::format("missing field `{}`", name)}; }

Error duplicate_field(std::string_view name) { return {fmt::format("duplicate field `{}`", name)}; }

// An empty list would give a bare "one of ", which is why unknown_field and unknown_variant deal
// with that case before calling.
std::string one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

// `expected` holds the names to suggest; one name reads "expected `a`", two read "expected `a` or
// `b`".
Error unknown_field(std::string_view name, std::span<const std::string_view> expected) {
  if (expected.empty()) return {fmt::format("unknown field `{}`, there are no fields", name)};
  return {fmt::format("unknown field `{}`, expected {}", name, one_of(expected))};
}

Error unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  if (expected.empty()) return {fmt::format("unknown variant `{}`, there are no variants", name)};
  return {fmt::format("unknown variant `{}`, expected {}", name, one_of(expected))};
}

Error custom_error(std::string message) { return {std::move(message)}; }

}  // namespace corvalith::json
