/*
 * Checks that a JSON request body is either decoded or refused with the exact status, code or
 * message wanted. The first test sends whole requests through the asynchronous reader on a small
 * runtime, so it covers declared size, content type and the limit while reading. The other two
 * hand text straight to the decoder and need no request. They compare full messages, line and
 * column included, so a change in wording or in the point where the decoder stops shows up here.
 */
#include "server/http/json_body.hpp"

#include <gtest/gtest.h>

#include "core/bot/commands/chat_bot_records.hpp"
#include "server/http/request_bodies.hpp"
#include "server/http/call_fixture.hpp"

namespace corvalith::server {
namespace {

// Reduces a decode to one comparable string, "ok" or the error's message; the error's status and
// code are dropped, so tests using this don't cover them.
template <class T>
std::string refusal(std::string_view text) {
  auto r = decode_json_body_as<T>(text);
  return r ? std::string("ok") : r.error().message;
}

// Opens the message for valid JSON that doesn't fit the type; the field path, reason and position
// follow it.
constexpr std::string_view kMisfit = "A field is missing or wrong: ";

TEST(JsonBody, SizeThenTypeThenTheBody) {
  async::Runtime runtime{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
  auto read = [&](Request r) {
    // Takes the request by value so that the coroutine's frame owns it: read_json_text works on a
    // reference, which must stay valid while the read is suspended.
    auto task = [](Request req) -> async::Task<std::string> {
      auto t = read_json_text(req);
      auto got = co_await std::move(t);
      co_return got ? "ok:" + *got : std::to_string(got.error().status) + " " + got.error().code;
    };
    return *async::block_on(runtime.executor(), task(std::move(r)));
  };
  Request big = testing::request("POST", "/api/v1/timers");
  testing::set_body(big, "{}", "text/plain");
  // One byte over 1 MiB, while the body itself has two bytes, so only the declared length can give
  // the 413. The type is wrong too: a 415 here would mean the checks had changed order.
  big.content_length = 1'048'577;
  EXPECT_EQ(read(big), "413 too_large") << "the size is checked before the type";

  struct Case {
    std::optional<std::string> type;
    std::string want;
  };
  // Case and parameters don't matter, but a +json suffix needs a name before it, and a control
  // byte after a good type spoils it.
  const Case types[] = {
      {std::nullopt, "415 wrong_content_type"},          {"text/json", "415 wrong_content_type"},
      {"text/plain", "415 wrong_content_type"},          {"application/json; charset=utf-8", "ok:{}"},
      {"APPLICATION/JSON", "ok:{}"},                     {"application/merge-patch+json", "ok:{}"},
      {"application/+json", "415 wrong_content_type"},   {"application/json\x01", "415 wrong_content_type"},
  };
  for (const auto& c : types) {
    Request r = testing::request("POST", "/api/v1/timers");
    testing::set_body(r, "{}", c.type.value_or(""));
    EXPECT_EQ(read(r), c.want) << c.type.value_or("(none)");
  }

  Request exact = testing::request("POST", "/api/v1/timers");
  // Two quotes around 1,048,574 letters make 1,048,576 bytes, the limit itself.
  std::string text = "\"" + std::string(1'048'574, 'a') + "\"";
  testing::set_body(exact, text);
  exact.body_limit = kJsonBodyLimit;
  // The 3 is the "ok:" prefix; a refusal would be a far shorter string.
  EXPECT_EQ(read(exact).size(), 3 + 1'048'576u) << "exactly 1 MiB is taken";
  Request chunked = testing::request("POST", "/api/v1/timers");
  // 1.5 MiB lies above the JSON limit but below kUnsetBodyLimit, so the refusal has to come from
  // the body_limit set below.
  testing::set_body(chunked, std::string(1'572'864, ' '));
  // With no declared length the early size check has nothing to compare, which leaves the limit on
  // the read itself.
  chunked.content_length.reset();
  chunked.body_limit = kJsonBodyLimit;
  EXPECT_EQ(read(chunked), "413 too_large") << "a body without a length is stopped while it is read";
}

TEST(JsonBody, BadJsonAndMisfitsAreToldApart) {
  struct Case {
    std::string_view text;
    std::string want;
  };
  // Empty, cut-off or trailing text counts as bad JSON; the rest parses but may not fit. The
  // column is where the offending value ends: 38 characters precede -1, so it ends at column 40.
  // 4294967296 is 2^32, one more than a u32 holds. The last case shows that Timer skips an unknown
  // field, nested value included.
  const Case cases[] = {
      {"", "The request isn't valid JSON."},
      {"{} x", "The request isn't valid JSON."},
      {"{\"name\":", "The request isn't valid JSON."},
      {"{}", std::string(kMisfit) + "missing field `name` at line 1 column 2"},
      {R"({"name":"n","message":"m","every_min":-1,"min_chat_lines":0,"enabled":true})",
       std::string(kMisfit) + "every_min: invalid value: integer `-1`, expected u32 at line 1 column 40"},
      {R"({"name":"n","message":"m","every_min":4294967296,"min_chat_lines":0,"enabled":true})",
       std::string(kMisfit) + "every_min: invalid value: integer `4294967296`, expected u32 at line 1 column 48"},
      {R"({"name":"n","message":"m","every_min":1.5,"min_chat_lines":0,"enabled":true})",
       std::string(kMisfit) + "every_min: invalid type: floating point `1.5`, expected u32 at line 1 column 41"},
      {R"({"name":"n","message":"m","every_min":1,"min_chat_lines":0,"enabled":true,"platforms":["twitch","myspace"]})",
       std::string(kMisfit) +
           "platforms[1]: unknown variant `myspace`, expected one of `twitch`, `youtube`, `kick`, `facebook`, "
           "`tips`, `corvalith` at line 1 column 105"},
      {R"({"name":"n","message":"m","every_min":1,"min_chat_lines":0,"enabled":true,"extra":{"a":[1]}})", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal<core::Timer>(c.text), c.want) << c.text;
}

TEST(JsonBody, SmallRouteBodiesWithTheirDefaultsAndRefusals) {
  struct Case {
    std::string_view text;
    std::string want;
  };
  // A struct may come as an object or as an array of its fields in order. OnBody refuses unknown
  // fields, unlike Timer, and points at the end of the key, column 18. A surplus array element is
  // reported as bad JSON, not as a misfit.
  const Case on[] = {
      {R"({"on":true})", "ok"},
      {"[true]", "ok"},
      {"[]", std::string(kMisfit) + "invalid length 0, expected struct OnBody with 1 element at line 1 column 2"},
      {"[true,false]", "The request isn't valid JSON."},
      {R"({"on":true,"extra":1})", std::string(kMisfit) + "extra: unknown field `extra`, expected `on` at line 1 column 18"},
      {R"({"on":null})", std::string(kMisfit) + "on: invalid type: null, expected a boolean at line 1 column 10"},
      {R"({"on":1})", std::string(kMisfit) + "on: invalid type: integer `1`, expected a boolean at line 1 column 7"},
      {"5", std::string(kMisfit) + "invalid type: integer `5`, expected struct OnBody at line 1 column 1"},
  };
  for (const auto& c : on) EXPECT_EQ(refusal<OnBody>(c.text), c.want) << c.text;

  EXPECT_EQ(refusal<NewSource>("{}"), std::string(kMisfit) + "missing field `kind` at line 1 column 2");
  // The third element may be left out of the array form; the next check shows that the second may
  // not.
  EXPECT_EQ(refusal<NewSource>(R"(["color","Tint"])"), "ok");
  EXPECT_EQ(refusal<NewSource>(R"(["color"])"),
            std::string(kMisfit) + "invalid length 1, expected struct NewSource with 3 elements at line 1 column 9");
  // Settings take arbitrary JSON, so a null deep inside must survive as a null rather than vanish.
  auto ns = decode_json_body_as<NewSource>(R"({"kind":"k","name":"n","settings":{"deep":[[{"x":null}]]}})");
  ASSERT_TRUE(ns);
  EXPECT_EQ(ns->settings["deep"][0][0]["x"], nullptr);

  // For an optional field, leaving it out and sending null come to the same thing.
  auto absent = decode_json_body_as<ClipFiltersBody>(R"({"name":"Cam"})");
  auto null_item = decode_json_body_as<ClipFiltersBody>(R"({"name":"Cam","item":null})");
  ASSERT_TRUE(absent && null_item);
  EXPECT_FALSE(absent->item.has_value());
  EXPECT_FALSE(null_item->item.has_value());
  // Errors inside a nested struct carry the outer field's name as a path; column 34 is the inner
  // closing brace, where the missing field is noticed.
  EXPECT_EQ(refusal<ClipFiltersBody>(R"({"name":"Cam","item":{"scene":"S"}})"),
            std::string(kMisfit) + "item: missing field `id` at line 1 column 34");
  // The array form works for nested structs as well.
  auto item = decode_json_body_as<ClipFiltersBody>(R"({"name":"Cam","item":["S",4]})");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->item, (ItemTarget{"S", 4}));

  // FromBody has no required field, so even an empty object or array decodes.
  for (std::string_view empty : {"{}", "[]", R"(["Cam"])"}) EXPECT_EQ(refusal<FromBody>(empty), "ok") << empty;

  // Field names are case-sensitive: "Name" is passed over as unknown and `name` is then missing at
  // the closing brace.
  EXPECT_EQ(refusal<NameBody>(R"({"Name":"x"})"), std::string(kMisfit) + "missing field `name` at line 1 column 12");
  // Unlike `item` above, `vertical` doesn't accept null as a way of leaving it out.
  EXPECT_EQ(refusal<NameBody>(R"({"name":"x","vertical":null})"),
            std::string(kMisfit) + "vertical: invalid type: null, expected a boolean at line 1 column 27");
  // A repeated field is refused at its second key, not settled by letting the last value win.
  EXPECT_EQ(refusal<NameBody>(R"({"name":"x","name":"y"})"),
            std::string(kMisfit) + "duplicate field `name` at line 1 column 18");
  EXPECT_EQ(refusal<NameBody>(R"("x")"),
            std::string(kMisfit) + "invalid type: string \"x\", expected struct NameBody at line 1 column 3");
  EXPECT_EQ(refusal<NameBody>(R"({"name":"x"} {})"), "The request isn't valid JSON.");
}

}  // namespace
}  // namespace corvalith::server
