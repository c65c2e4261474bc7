// The record-form framework beyond the reference cases: nesting, maps, free
// values, what writers leave out, and a round trip over random records.
#include <gtest/gtest.h>

#include <random>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::json {
namespace {

enum class Level { Low, Mid, High };
CORVALITH_JSON_ENUM(Level);
// Names go by position: the form pairs them with 0, 1 and 2, so they must follow the enumerators
// from Low to High.
CORVALITH_JSON_ENUM_FORM(Level, "low", "mid", "high")

struct Inner {
  std::int32_t x = 0;
  std::string note;
  bool on = false;
  std::vector<std::string> tags;
  // The default is not zero: kSkipDefault compares with a default-constructed Inner, so 3 is left
  // out while 0 would be written.
  std::uint16_t level = 3;
  bool operator==(const Inner&) const = default;
};
CORVALITH_JSON_RECORD(Inner);
// x carries no flags, so it must be present and is written even when 0. The other members may be
// absent and are left out at their defaults.
CORVALITH_JSON_RECORD_FORM(Inner, "Inner",
                           field("x", &Inner::x),
                           field("note", &Inner::note, kDefault | kSkipEmpty),
                           field("on", &Inner::on, kDefault | kSkipFalse),
                           field("tags", &Inner::tags, kDefault | kSkipEmpty),
                           field("level", &Inner::level, kDefault | kSkipDefault))

struct Dot {
  double at = 0;
  bool operator==(const Dot&) const = default;
};
CORVALITH_JSON_RECORD(Dot);
CORVALITH_JSON_RECORD_FORM(Dot, "Dot", field("at", &Dot::at))

struct Blank {
  bool operator==(const Blank&) const = default;
};

// The inherited constructors make Mark{Dot{0.5}} possible, and make_union finds the list of
// alternatives through the inherited name `variant`.
struct Mark : std::variant<Dot, Blank> {
  using variant::variant;
};
CORVALITH_JSON_UNION(Mark);
// Tag names are matched to alternatives by index, so the alt entries follow the order in
// std::variant. Blank has no record form and is therefore written as its tag alone.
CORVALITH_JSON_UNION_FORM(Mark, "Mark", tag("kind"), alt<Dot>("dot"), alt<Blank>("blank"))

// The same variant wrapping the record instead of listing its members.
struct Pin : std::variant<Dot, Blank> {
  using variant::variant;
};
CORVALITH_JSON_UNION(Pin);
// newtype_alt affects error texts, not the JSON: the record is read with its own "struct Dot"
// wording instead of "struct variant Pin::Dot".
CORVALITH_JSON_UNION_FORM(Pin, "Pin", tag("kind"), newtype_alt<Dot>("dot"), alt<Blank>("blank"))

struct Outer {
  Inner inner;
  std::vector<Inner> list;
  std::map<std::string, std::int32_t> counts;
  std::map<Level, std::uint32_t> by_level;
  std::optional<Mark> mark;
  Value extra;
  // An absent level stays Mid, which differs from the enumeration's zero value Low.
  Level level = Level::Mid;
};
CORVALITH_JSON_RECORD(Outer);
// inner is the one required member, which is why the texts read as Outer in these tests carry it.
// extra has no skip flag, so an empty one is written as null.
CORVALITH_JSON_RECORD_FORM(Outer, "Outer",
                           field("inner", &Outer::inner),
                           field("list", &Outer::list, kDefault),
                           field("counts", &Outer::counts, kDefault),
                           field("by_level", &Outer::by_level, kDefault),
                           field("mark", &Outer::mark, kDefault | kSkipNone),
                           field("extra", &Outer::extra, kDefault),
                           field("level", &Outer::level, kDefault))

struct Strict {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
};
CORVALITH_JSON_RECORD(Strict);
CORVALITH_JSON_RECORD_FORM(Strict, "Strict", kDenyUnknown, field("x", &Strict::x), field("y", &Strict::y, kDefault))

struct Links {
  std::string site;
  std::map<std::string, Value> others;
};
CORVALITH_JSON_RECORD(Links);
// A member named "site" goes to its own field; members under other names are collected in others.
CORVALITH_JSON_RECORD_FORM(Links, "Links", rest(&Links::others), field("site", &Links::site, kDefault))

struct Loose {
  std::uint32_t a = 1;
  std::string b = "b";
};
CORVALITH_JSON_RECORD(Loose);
// Neither field has kDefault itself; kAllDefault covers the whole record. The defaults 1 and "b"
// tell a member that kept its default from one that was zeroed.
CORVALITH_JSON_RECORD_FORM(Loose, "Loose", kAllDefault, field("a", &Loose::a), field("b", &Loose::b))

struct Renamed {
  std::uint32_t roles = 0;
  bool operator==(const Renamed&) const = default;
};
CORVALITH_JSON_RECORD(Renamed);
CORVALITH_JSON_RECORD_FORM(Renamed, "Renamed", field_also_read_as("roles", "access", &Renamed::roles))

template <class T>
std::string error_of(std::string_view text) {
  auto r = from_text<T>(text);
  // Success yields "ok", so a text that parses unexpectedly shows up as a mismatch and error() is
  // not called on a result that holds a value.
  return r ? "ok" : to_text(r.error());
}

TEST(JsonForms, NestedErrorsCarryTheirPositions) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // Columns count from 1 and point at the last character read: in the first case the string "a"
  // fills columns 15 to 17, so the error says 17. A missing field is noticed at the closing brace
  // of its own record, column 40 for the second list element.
  const Case cases[] = {
      {R"({"inner":{"x":"a"}})", "invalid type: string \"a\", expected i32 at line 1 column 17"},
      {R"({"inner":{}})", "missing field `x` at line 1 column 11"},
      {R"({"inner":{"x":1},"list":[{"x":1},{"y":2}]})", "missing field `x` at line 1 column 40"},
      // Buffered union members fail without a position; the record around
      // them gives theirs once it has read its closing brace.
      {R"({"inner":{"x":1},"mark":{"kind":"dot","at":"no"}})", "invalid type: string \"no\", expected f64 at line 1 column 49"},
      {R"({"inner":{"x":1},"mark":{"kind":"line"}})", "unknown variant `line`, expected `dot` or `blank` at line 1 column 38"},
      {R"({"inner":{"x":1},"counts":{"a":1,"b":"2"}})", "invalid type: string \"2\", expected i32 at line 1 column 40"},
      {R"({"inner":{"x":1},"by_level":{"top":1}})", "unknown variant `top`, expected one of `low`, `mid`, `high` at line 1 column 34"},
      {R"({"inner":{"x":1},"level":"top"})", "unknown variant `top`, expected one of `low`, `mid`, `high` at line 1 column 30"},
      {R"({"inner":{"x":1},"extra":[1,{"a":}]})", "expected value at line 1 column 34"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<Outer>(c.text), c.want) << c.text;
  // The unknown key is refused as soon as it is read: "z" ends at column 10, before its value.
  EXPECT_EQ(error_of<Strict>(R"({"x":1,"z":2})"), "unknown field `z`, expected `x` or `y` at line 1 column 10");
  EXPECT_EQ(error_of<Strict>(R"({"x":300})"), "invalid value: integer `300`, expected u8 at line 1 column 8");
}

TEST(JsonForms, VariantMessagesNameTheVariantOrTheWrappedRecord) {
  // The tag is taken off the array before the record is read, so ["dot"] leaves 0 elements. The
  // union is outermost here, with no record around it to add a position.
  EXPECT_EQ(error_of<Mark>(R"(["dot"])"), "invalid length 0, expected struct variant Mark::Dot with 1 element");
  EXPECT_EQ(error_of<Pin>(R"(["dot"])"), "invalid length 0, expected struct Dot with 1 element");
  EXPECT_EQ(to_text(Pin{Dot{1.5}}), R"({"kind":"dot","at":1.5})");
}

TEST(JsonForms, WritersLeaveOutWhatTheFormSays) {
  Outer o;
  o.inner.x = 5;
  o.list.push_back(Inner{.x = 1, .note = "n", .on = true, .tags = {"t"}, .level = 9});
  o.counts = {{"b", 2}, {"a", 1}};
  // std::map orders these keys by enumerator value, so the text has low before high although High
  // is inserted first. In a Value the keys are strings, and "high" sorts before "low".
  o.by_level = {{Level::High, 3}, {Level::Low, 1}};
  o.mark = Mark{Dot{0.5}};
  o.extra = Value::object();
  o.extra["z"] = 1;
  o.extra["a"] = Value::array({true, nullptr});
  const std::string want =
      R"({"inner":{"x":5},"list":[{"x":1,"note":"n","on":true,"tags":["t"],"level":9}],)"
      R"("counts":{"a":1,"b":2},"by_level":{"low":1,"high":3},"mark":{"kind":"dot","at":0.5},)"
      R"("extra":{"a":[true,null],"z":1},"level":"mid"})";
  EXPECT_EQ(to_text(o), want);
  // A parsed value sorts members by key, enumeration keys included.
  EXPECT_EQ(value_to_text(to_value(o)),
            R"({"by_level":{"high":3,"low":1},"counts":{"a":1,"b":2},"extra":{"a":[true,null],"z":1},)"
            R"("inner":{"x":5},"level":"mid","list":[{"level":9,"note":"n","on":true,"tags":["t"],"x":1}],)"
            R"("mark":{"at":0.5,"kind":"dot"}})");
  auto back = from_text<Outer>(want);
  ASSERT_TRUE(back) << to_text(back.error());
  EXPECT_EQ(back->list, o.list);
  EXPECT_EQ(back->by_level, o.by_level);
  EXPECT_EQ(std::get<Dot>(*back->mark), Dot{0.5});
  EXPECT_EQ(back->extra, o.extra);
}

TEST(JsonForms, PrettyText) {
  Outer o;
  o.mark = Mark{Blank{}};
  // x is written as 0 because it has no skip flag, and empty containers stay on one line as [] and
  // {}.
  EXPECT_EQ(to_pretty_text(o),
            "{\n  \"inner\": {\n    \"x\": 0\n  },\n  \"list\": [],\n  \"counts\": {},\n  \"by_level\": {},\n"
            "  \"mark\": {\n    \"kind\": \"blank\"\n  },\n  \"extra\": null,\n  \"level\": \"mid\"\n}");
}

TEST(JsonForms, RestKeepsOtherMembersAndHasNoArrayForm) {
  auto l = from_text<Links>(R"({"twitch":"t","site":"s","youtube":{"a":1}})");
  ASSERT_TRUE(l) << to_text(l.error());
  EXPECT_EQ(l->site, "s");
  EXPECT_EQ(l->others.size(), 2u);
  // Own members are written before the rest, so site moves to the front although it stood second
  // in the input.
  EXPECT_EQ(to_text(*l), R"({"site":"s","twitch":"t","youtube":{"a":1}})");
  // A record with a rest refuses an array outright; column 0 means that nothing had been consumed
  // yet.
  EXPECT_EQ(error_of<Links>(R"(["s"])"), "invalid type: sequence, expected struct Links at line 1 column 0");
}

TEST(JsonForms, AllDefaultRecordsReadFromAnySubset) {
  for (std::string_view text : {"{}", "[]", "[7]", R"({"b":"x"})"}) {
    auto r = from_text<Loose>(text);
    ASSERT_TRUE(r) << text << ": " << to_text(r.error());
  }
  // Array elements fill members in declaration order: 7 goes to a, and b, cut off the end, keeps
  // its default.
  EXPECT_EQ(from_text<Loose>("[7]")->a, 7u);
  EXPECT_EQ(from_text<Loose>("[7]")->b, "b");
}

TEST(JsonForms, AMemberIsReadUnderItsOlderNameAndWrittenUnderItsOwn) {
  EXPECT_EQ(from_text<Renamed>(R"({"access":3})"), Renamed{3});
  EXPECT_EQ(from_text<Renamed>(R"({"roles":2})"), Renamed{2});
  EXPECT_EQ(to_text(Renamed{3}), R"({"roles":3})");
  // Both names lead to the same member, so the second is a duplicate, reported under the current
  // name. Column 19 is the end of the "access" key.
  EXPECT_EQ(error_of<Renamed>(R"({"roles":1,"access":2})"), "duplicate field `roles` at line 1 column 19");
  EXPECT_EQ(error_of<Renamed>("{}"), "missing field `roles` at line 1 column 2");
}

TEST(JsonForms, EnumNamesBothWays) {
  EXPECT_EQ(enum_name(Level::High), "high");
  EXPECT_EQ(enum_from_name<Level>("low"), Level::Low);
  // Names match exactly, case included; an unknown one gives an empty optional.
  EXPECT_EQ(enum_from_name<Level>("Low"), std::nullopt);
}

TEST(JsonForms, RandomRecordsRoundTrip) {
  // The fixed seed gives the same records in each run, so a failure can be repeated.
  std::mt19937_64 rng(42);
  auto text = [&](std::size_t max) {
    // Returns 0 to max - 1 pieces, so text(5) has at most four and may be empty. Multi-byte
    // characters are added whole, which keeps the text valid UTF-8 next to the quotes, backslashes
    // and control characters that need escaping.
    std::string s;
    const std::size_t n = rng() % max;
    static constexpr std::string_view kPieces[] = {"a", "\"", "\\", "\n", "\x01", "é", "😀", "/", " ", "\x7f"};
    for (std::size_t k = 0; k < n; ++k) s += kPieces[rng() % std::size(kPieces)];
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    Outer o;
    // The cast keeps the low 32 bits, so x takes negative values too. A random level of 3 is left
    // out of the text and comes back as the default.
    o.inner = Inner{.x = static_cast<std::int32_t>(rng()), .note = text(5), .on = (rng() & 1) != 0, .tags = {}, .level = static_cast<std::uint16_t>(rng())};
    for (std::size_t k = rng() % 4; k > 0; --k) o.list.push_back(Inner{.x = static_cast<std::int32_t>(rng() % 100), .note = text(3)});
    // text(6) can repeat a key, even the empty one; the later value then replaces the earlier, so
    // counts may hold fewer entries than were drawn.
    for (std::size_t k = rng() % 4; k > 0; --k) o.counts[text(6)] = static_cast<std::int32_t>(rng());
    if (rng() & 1) o.by_level[static_cast<Level>(rng() % 3)] = static_cast<std::uint32_t>(rng());
    // The exponent runs from -100 to 99, and the cast to int comes before the subtraction because
    // the unsigned remainder would wrap below zero. A factor under 100000 keeps the double exact
    // and finite.
    if (rng() & 1) o.mark = (rng() & 1) ? Mark{Dot{std::ldexp(static_cast<double>(rng() % 100000), static_cast<int>(rng() % 200) - 100)}} : Mark{Blank{}};
    o.level = static_cast<Level>(rng() % 3);

    for (const std::string& t : {to_text(o), to_pretty_text(o)}) {
      auto back = from_text<Outer>(t);
      ASSERT_TRUE(back) << t << ": " << to_text(back.error());
      // Outer has no ==, so the records are compared through their compact text, whichever style
      // was parsed.
      EXPECT_EQ(to_text(*back), to_text(o));
    }
    // to_value sorts the members by key; reading them back by name and writing in declaration
    // order must give the same text again.
    auto via = from_value<Outer>(to_value(o));
    ASSERT_TRUE(via) << to_text(via.error());
    EXPECT_EQ(to_text(*via), to_text(o));
  }
}

}  // namespace
}  // namespace corvalith::json
