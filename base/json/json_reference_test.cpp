// Every rule of the JSON core checked against what the documents' reference
// reader and writer print for the same input (reference_cases.inc).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::json {
namespace {

// Covers the cases a record reader meets: a field without kDefault, defaulted numbers and strings,
// a byte list, and two optionals with different flags. `d` starts at 7 rather than 0, so keeping
// the member's own initial value can be told from filling in a plain zero.
struct Rec {
  std::uint32_t a = 0;
  std::string b;
  std::optional<bool> c;
  std::int64_t d = 7;
  double e = 0;
  float f = 0;
  std::vector<std::uint8_t> g;
  std::optional<std::string> h;
};
CORVALITH_JSON_RECORD(Rec);
CORVALITH_JSON_RECORD_FORM(Rec, "Rec",
                           field("a", &Rec::a),
                           field("b", &Rec::b, kDefault),
                           field("c", &Rec::c, kDefault | kSkipNone),
                           field("d", &Rec::d, kDefault),
                           field("e", &Rec::e, kDefault),
                           field("f", &Rec::f, kDefault),
                           field("g", &Rec::g, kDefault),
                           field("h", &Rec::h))

enum class Color { Red, Green, DarkBlue };
CORVALITH_JSON_ENUM(Color);
// The names stand in enumerator order, because a reader reports an enum as an index into this
// list: "dark_blue" is index 2, the place of DarkBlue.
CORVALITH_JSON_ENUM_FORM(Color, "red", "green", "dark_blue")

struct Circle {
  double r = 0;
};
CORVALITH_JSON_RECORD(Circle);
CORVALITH_JSON_RECORD_FORM(Circle, "Circle", field("r", &Circle::r))

struct Rect {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  std::string label;
};
CORVALITH_JSON_RECORD(Rect);
CORVALITH_JSON_RECORD_FORM(Rect, "Rect", field("w", &Rect::w), field("h", &Rect::h), field("label", &Rect::label, kDefault))

struct Empty {};

// Derived from the variant rather than an alias of it, so the union is a type of its own to which
// the form below can be attached.
struct Shape : std::variant<Circle, Rect, Empty> {
  using variant::variant;
};
CORVALITH_JSON_UNION(Shape);
CORVALITH_JSON_UNION_FORM(Shape, "Shape", tag("type"), alt<Circle>("circle"), alt<Rect>("rect"), alt<Empty>("empty"))

template <class T>
std::string show(const Result<T>& r) {
  // A good result is printed through both writers, so one expected string checks them together.
  // Their member order can differ: the text keeps the order of writing, while a Value keeps its
  // keys sorted.
  if (!r) return "error: " + to_text(r.error());
  return "text: " + to_text(*r) + "\nvalue: " + value_to_text(to_value(*r));
}

template <class T>
Result<T> via_value(std::string_view s) {
  // Goes through a parsed Value instead of reading the type straight from the text. A type error
  // found in the second step has no line or column left to report, as the "rec-v" row of
  // kRoundedOnce shows.
  auto v = parse_value(s);
  if (!v) return std::unexpected(v.error());
  return from_value<T>(*v);
}

template <class T>
std::string number(std::string_view s) {
  auto r = from_text<T>(s);
  if (!r) return "error: " + to_text(r.error());
  return "text: " + to_text(*r);
}

// Modes ending in "-v" take the path through a Value, their namesakes read the text directly. A
// mode not listed returns a text of its own, so a mistyped row shows up as a mismatch instead of
// passing unnoticed.
std::string run(std::string_view mode, std::string_view s) {
  if (mode == "value") {
    auto v = parse_value(s);
    return v ? value_to_text(*v) : "error: " + to_text(v.error());
  }
  if (mode == "pretty") {
    auto v = parse_value(s);
    return v ? value_to_pretty_text(*v) : "error: " + to_text(v.error());
  }
  if (mode == "rec") return show(from_text<Rec>(s));
  if (mode == "rec-v") return show(via_value<Rec>(s));
  if (mode == "tagged") return show(from_text<Shape>(s));
  if (mode == "tagged-v") return show(via_value<Shape>(s));
  if (mode == "color") return show(from_text<Color>(s));
  if (mode == "color-v") return show(via_value<Color>(s));
  if (mode == "u8") return number<std::uint8_t>(s);
  if (mode == "u16") return number<std::uint16_t>(s);
  if (mode == "u32") return number<std::uint32_t>(s);
  if (mode == "u64") return number<std::uint64_t>(s);
  if (mode == "i8") return number<std::int8_t>(s);
  if (mode == "i16") return number<std::int16_t>(s);
  if (mode == "i32") return number<std::int32_t>(s);
  if (mode == "i64") return number<std::int64_t>(s);
  if (mode == "f32") return number<float>(s);
  if (mode == "f64") return number<double>(s);
  // Reads a double and narrows it, so the float writer is checked apart from the float reader. An
  // input of 0.1 must come out as 0.1, the float's own shortest form, not as the digits of the
  // float widened to a double.
  if (mode == "f32-write") {
    auto r = from_text<double>(s);
    if (!r) return "error: " + to_text(r.error());
    const float f = static_cast<float>(*r);
    return "text: " + to_text(f) + "\nvalue: " + value_to_text(to_value(f));
  }
  return "unknown mode";
}

struct Case {
  std::string_view mode;
  std::string_view input;
  std::string_view want;
};

// The included text lands inside the braces, so it can hold nothing but Case rows in the order
// mode, input, want.
constexpr Case kCases[] = {
#include "base/json/reference_cases.inc"
};

// Where this reader rounds a long number once from its whole text, the
// reference scales by powers of ten and can land one unit off in the last
// place; every double written by the writer then reads back as itself.
constexpr Case kRoundedOnce[] = {
    {"value", "[1e-6,1e-7,123456789012345680000.0]", "[1e-6,1e-7,1.2345678901234568e20]"},
    {"rec", "{\"a\":123456789012345678901}",
     "error: invalid type: floating point `123456789012345680000`, expected u32 at line 1 column 26"},
    {"rec-v", "{\"a\":123456789012345678901}", "error: invalid type: floating point `123456789012345680000`, expected u32"},
};

// A row of kRoundedOnce replaces the expected text of the case with the same mode and input; it
// adds no case by itself. In its "rec" row, column 26 is the 5 characters of `{"a":` plus the 21
// digits, the point reached when the number has been read.
TEST(JsonReference, EveryCaseAgrees) {
  for (const auto& c : kCases) {
    std::string_view want = c.want;
    for (const auto& r : kRoundedOnce) {
      if (r.mode == c.mode && r.input == c.input) want = r.want;
    }
    EXPECT_EQ(run(c.mode, c.input), want) << c.mode << " < " << c.input;
  }
}

}  // namespace
}  // namespace corvalith::json
