// A union variant that carries another union with its own tag, both tags in
// one object.
#include <gtest/gtest.h>

#include "base/json/flatten.hpp"
#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::json {
namespace {

// Declares no JSON form of its own: as an alternative of State it contributes nothing beyond its
// tag.
struct Up {};
struct Retry {
  std::uint32_t attempt = 0;
  std::vector<std::string> notes;
  bool operator==(const Retry&) const = default;
};
CORVALITH_JSON_RECORD(Retry);
// notes may be absent, which the shorter texts below rely on; attempt is required.
CORVALITH_JSON_RECORD_FORM(Retry, "Retry", field("attempt", &Retry::attempt), field("notes", &Retry::notes, kDefault))

struct State : std::variant<Up, Retry> {
  using variant::variant;
};
CORVALITH_JSON_UNION(State);
CORVALITH_JSON_UNION_FORM(State, "State", tag("state"), alt<Up>("up"), alt<Retry>("retry"))

struct Link {
  // Its members land in the same object as the tag of Happening, so the two unions need different
  // tag names, "state" and "type".
  State state;
};
CORVALITH_JSON_RECORD(Link);
CORVALITH_JSON_FLATTEN_FORM(Link, "Link", &Link::state)

struct Note {
  std::string text;
};
CORVALITH_JSON_RECORD(Note);
CORVALITH_JSON_RECORD_FORM(Note, "Note", field("text", &Note::text))

struct Happening : std::variant<Note, Link> {
  using variant::variant;
};
CORVALITH_JSON_UNION(Happening);
CORVALITH_JSON_UNION_FORM(Happening, "Happening", tag("type"), alt<Note>("note"), alt<Link>("link"))

std::string error_of(std::string_view text) {
  // Success gives "ok", so a text accepted by mistake shows up as a plain mismatch.
  auto r = from_text<Happening>(text);
  return r ? "ok" : to_text(r.error());
}

TEST(JsonFlatten, WritesBothTagsInOneObject) {
  EXPECT_EQ(to_text(Happening{Link{State{Up{}}}}), R"({"type":"link","state":"up"})");
  const Happening retry{Link{State{Retry{2, {"a", "b"}}}}};
  EXPECT_EQ(to_text(retry), R"({"type":"link","state":"retry","attempt":2,"notes":["a","b"]})");
  EXPECT_EQ(to_pretty_text(retry),
            "{\n  \"type\": \"link\",\n  \"state\": \"retry\",\n  \"attempt\": 2,\n  \"notes\": [\n    \"a\",\n"
            "    \"b\"\n  ]\n}");
  // Going through a Value sorts the keys, so the tags no longer come first.
  EXPECT_EQ(value_to_text(to_value(retry)), R"({"attempt":2,"notes":["a","b"],"state":"retry","type":"link"})");
}

TEST(JsonFlatten, ReadsTheInnerTagFromTheRestOfTheObject) {
  // Three shapes of one value: the outer tag last; an array where the outer union takes "link" and
  // the inner one "retry", leaving 3 for attempt; and the inner tag given as position 1, which
  // buffered members allow, beside an unknown member that is skipped.
  for (std::string_view text : {R"({"state":"retry","attempt":3,"type":"link"})", R"(["link","retry",3])",
                                R"({"type":"link","state":1,"attempt":3,"x":[1]})"}) {
    auto r = from_text<Happening>(text);
    ASSERT_TRUE(r) << text << ": " << to_text(r.error());
    EXPECT_EQ(std::get<Retry>(std::get<Link>(*r).state), (Retry{3, {}})) << text;
  }
  // attempt holds a string that Retry would refuse, but Up reads no members, so it passes.
  auto v = from_value<Happening>(*parse_value(R"({"type":"link","state":"up","attempt":"x"})"));
  ASSERT_TRUE(v) << to_text(v.error());
  EXPECT_EQ(std::get<Link>(*v).state.index(), 0u);

  // The inner union reads from members already taken in, so its errors come
  // back without a place; a record around the union would give its own.
  EXPECT_EQ(error_of(R"({"type":"link"})"), "missing field `state`");
  EXPECT_EQ(error_of(R"({"type":"link","state":"retry"})"), "missing field `attempt`");
  EXPECT_EQ(error_of(R"({"type":"link","state":"down"})"),
            "unknown variant `down`, expected `up` or `retry`");
  // The outer union buffers both "state" members without merging them, so the inner one still sees
  // the repeat.
  EXPECT_EQ(error_of(R"({"type":"link","state":"up","state":"up"})"), "duplicate field `state`");
}

}  // namespace
}  // namespace corvalith::json
