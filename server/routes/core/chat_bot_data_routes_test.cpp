// The quote and counter routes through the real server on a real SQLite file:
// what is stored and answered, the refusals in their order, and the "counter"
// frames a change sends.
#include "server/routes/core/chat_bot_data_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/broadcast.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "store/db/sqlite.hpp"
#include "store/tables/chat/quotes.hpp"

namespace corvalith::server {
namespace {

using ChatBotDataRoutesTest = CoreRoutesTest;

// Ends in ": " on purpose: what follows names the field at fault and is left out, so tests using
// this compare only the beginning of the message.
constexpr std::string_view kMisfit = "A field is missing or wrong: ";

// Adding and editing clean the text differently. Both trim the ends, but an added quote also loses
// its line break, while an edited one keeps it.
TEST_F(ChatBotDataRoutesTest, AQuoteIsCleanedStoredAndCorrected) {
  const auto added = call("POST", "/quotes", R"({"text":"  one\nline\u0007 ","added_by":"Mallory"})");
  ASSERT_EQ(added.status, 201) << added.text;
  EXPECT_EQ(added.body["text"], "oneline");
  EXPECT_EQ(added.body["added_by"], "Dashboard") << "extra members change nothing";
  // The time is in milliseconds. A Unix time in seconds is about 1.7 thousand million today and
  // would fail here.
  EXPECT_GT(added.body["at"].get<std::int64_t>(), 1'700'000'000'000);
  const auto id = added.body["id"].get<std::int64_t>();
  const auto openapi = testing::served_openapi(base_, session());
  EXPECT_TRUE(testing::body_matches_schema(openapi, "Quote", added.text));
  // 400 four-byte characters are 400, not 1,600.
  std::string emoji;
  for (int i = 0; i < 400; ++i) emoji += "\xF0\x9F\x98\x80";
  EXPECT_EQ(call("POST", "/quotes", R"({"text":")" + emoji + R"("})").status, 201);

  // The id in the path is read as a number, not compared as text: for quote 1, "+1" here and "001"
  // below both reach the same row.
  const auto edited = call("PUT", "/quotes/+" + std::to_string(id), R"({"text":" two\nlines "})");
  ASSERT_EQ(edited.status, 200) << edited.text;
  EXPECT_EQ(edited.body["text"], "two\nlines") << "an edit keeps its line breaks";
  EXPECT_EQ(edited.body["added_by"], "Dashboard");
  EXPECT_EQ(edited.body["at"], added.body["at"]);
  EXPECT_EQ(call("PUT", "/quotes/00" + std::to_string(id), R"({"text":"three"})").body["text"], "three");
  // Both layers of the result must hold a value before the text is read. The assertion ends the
  // test here rather than let the next line dereference an empty one.
  auto stored = store::get_quote(engine_->store(), id);
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->text, "three");

  // After the newest quote goes, the next gets a higher id still.
  const auto newest = call("POST", "/quotes", R"({"text":"newest"})").body["id"].get<std::int64_t>();
  // The row is removed straight from the store. A plain SQLite rowid is one more than the largest
  // still present, so it would give the removed id to the next quote, and a page still showing the
  // old quote could then edit or delete the new one.
  ASSERT_TRUE(store::delete_quote(engine_->store(), newest));
  EXPECT_GT(call("POST", "/quotes", R"({"text":"after"})").body["id"].get<std::int64_t>(), newest);
}

// The order is: the body's shape, the id's form, the text's length, then whether the quote exists.
// "/quotes/abc" with an empty object is therefore a 400, "/quotes/0" with an empty text a 404, and
// "/quotes/999" with blanks a 400 again. An id that can't be one answers "not_found" and a
// well-formed one without a row "quote_not_found", both with the same message, so the code and the
// hint tell them apart.
TEST_F(ChatBotDataRoutesTest, QuoteRefusalsComeInTheirOrder) {
  const std::string length = "text: 1 to 400 characters.";
  struct Case {
    std::string method, path, body;
    int status;
    std::string code, message, hint;  // a message ending in ": " is a beginning
  };
  const Case cases[] = {
      {"POST", "/quotes", R"({"text":" \t\n\u0001 "})", 400, "invalid", length, ""},
      {"POST", "/quotes", R"({"text":")" + std::string(401, 'q') + R"("})", 400, "invalid", length, ""},
      {"POST", "/quotes", R"({"text":7})", 400, "invalid", std::string(kMisfit), ""},
      {"POST", "/quotes", "{}", 400, "invalid", std::string(kMisfit), ""},
      {"PUT", "/quotes/0", R"({"text":""})", 404, "not_found", "That quote doesn't exist.",
       "Reload the page; it may have been deleted."},
      {"PUT", "/quotes/-3", R"({"text":"x"})", 404, "not_found", "That quote doesn't exist.", ""},
      {"PUT", "/quotes/abc", R"({"text":"x"})", 404, "not_found", "That quote doesn't exist.", ""},
      {"PUT", "/quotes/abc", "{}", 400, "invalid", std::string(kMisfit), ""},
      {"PUT", "/quotes/999", R"({"text":"  "})", 400, "invalid", length, ""},
      {"PUT", "/quotes/999", R"({"text":"x"})", 404, "quote_not_found", "That quote doesn't exist.",
       "Reload the quotes list; a mod may have removed it."},
  };
  for (const auto& c : cases) {
    const auto a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.body << " " << a.text;
    EXPECT_EQ(code(a), c.code) << c.path << " " << c.body;
    if (c.message.ends_with(": ")) {
      EXPECT_TRUE(message(a).starts_with(c.message)) << a.text;
    } else {
      EXPECT_EQ(message(a), c.message) << c.path << " " << c.body;
    }
    // An empty hint in the table means it isn't compared, not that the answer must have none.
    if (!c.hint.empty()) {
      EXPECT_EQ(a.body["error"]["hint"], c.hint) << a.text;
    }
  }
  // A failed count becomes -1, so it fails the check instead of passing as an empty table.
  EXPECT_EQ(store::count_quotes(engine_->store()).value_or(-1), 0) << "nothing was stored";
}

TEST_F(ChatBotDataRoutesTest, TheFiveThousandthQuoteIsTheLast) {
  // The recursive query counts from 1 to 4999 and inserts a row for each number in one
  // transaction, which spares the test thousands of separate requests. One place is then left
  // below the limit of 5000.
  auto filled = engine_->store().with_write_transaction([](store::Connection& c) {
    return store::execute(c,
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                          "INSERT INTO quotes(text, added_by, at) SELECT 'q' || i, 'test', 0 FROM n");
  });
  ASSERT_TRUE(filled);
  EXPECT_EQ(call("POST", "/quotes", R"({"text":"the last"})").status, 201);
  // The table now holds 4999 + 1 = 5000 quotes, so a valid text is refused for the count alone.
  const auto refused = call("POST", "/quotes", R"({"text":"one more"})");
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(message(refused), "You have 5000 quotes, the most Corvalith keeps. Remove some first.");
  EXPECT_EQ(call("POST", "/quotes", R"({"text":""})").status, 400) << "the text comes before the count";
}

// Starts every counter test with two definitions and no stored values: "deaths" is enabled, "wins"
// is disabled and has a capital in its command, which the conflict checks must see through.
class CounterRoutesTest : public CoreRoutesTest {
 protected:
  // The base set-up has to run first, as the next statement already uses the engine. The
  // definitions go straight to the engine, not through the routes, so neither counter has a row in
  // the store until a request changes it.
  void SetUp() override {
    CoreRoutesTest::SetUp();
    engine_->studio().set_counters({{"deaths", "!deaths", "{counter}: {count}", true},
                                    {"wins", "!Wins", "Wins: {count}", false}});
  }
  // The counter frames published by `act`, in order.
  template <class F>
  std::vector<json::Value> counter_frames(F&& act) {
    // The subscription is taken before the action runs; a frame published earlier than that would
    // not be seen.
    auto live = engine_->bus().subscribe_live();
    std::forward<F>(act)();
    // The marker shows where to stop. Without it the loop would wait on an empty subscription
    // whenever an action sends nothing, which many tests expect. It works because the action has
    // returned by now, so a frame the route publishes before answering lies ahead of the marker. A
    // frame published after the answer could fall behind it and be missed.
    engine_->bus().publish_live(engine::build_event_frame(std::nullopt, "marker", json::Value::object()));
    std::vector<json::Value> out;
    for (;;) {
      auto next = run(live.recv());
      if (!next) break;
      auto frame = json::parse_value(**next);
      // A frame that doesn't parse ends the collection just as the marker does, so later frames
      // are not counted. Frames of other types are passed over.
      if (!frame || (*frame)["type"] == "marker") break;
      if ((*frame)["type"] == "counter") out.push_back((*frame)["data"]);
    }
    return out;
  }
};

// The cases build on each other and must stay in this order, since each expected value starts from
// the one before.
TEST_F(CounterRoutesTest, ChangesAreStoredHeldInRangeAndEachSendsOneFrame) {
  struct Case {
    std::string body;
    std::int64_t value;
  };
  // Traced: 0 + 2 = 2; a missing amount adds 1, giving 3; null counts as missing, giving 4; 4 - 3
  // = 1. Setting 5,000,000,000 is held at 1,000,000,000, adding 5 there stays at the limit, and
  // the lower end works alike. A reset ignores its amount and gives 0.
  const Case cases[] = {
      {R"({"op":"add","amount":2})", 2},  // no row yet: from 0
      {R"({"op":"add"})", 3},
      {R"({"op":"add","amount":null})", 4},
      {R"({"op":"add","amount":-3})", 1},
      {R"({"op":"set","amount":5000000000})", 1'000'000'000},
      {R"({"op":"add","amount":5})", 1'000'000'000},
      {R"({"op":"set","amount":-5000000000})", -1'000'000'000},
      {R"({"op":"reset","amount":7})", 0},
  };
  for (const auto& c : cases) {
    Answer a;
    // The request runs inside the collector so that its frame falls between the subscription and
    // the marker.
    const auto frames = counter_frames([&] { a = call("POST", "/counters/deaths/change", c.body); });
    ASSERT_EQ(a.status, 200) << c.body << " " << a.text;
    EXPECT_EQ(a.body["value"], c.value) << c.body;
    EXPECT_EQ(a.body["command"], "!deaths");
    // One frame goes out even when the value stays the same, as with the 5 added at the upper
    // limit.
    ASSERT_EQ(frames.size(), 1U) << c.body;
    EXPECT_EQ(frames[0], (json::Value{{"name", "deaths"}, {"value", c.value}})) << c.body;
  }
  // Eight changes leave a single row, so each one overwrites the stored value rather than adding
  // to a log. "wins" has no row, as nothing has changed it yet.
  auto rows = store::list_counters(engine_->store());
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (std::vector<std::pair<std::string, std::int64_t>>{{"deaths", 0}}));
  // A disabled counter still changes.
  EXPECT_EQ(call("POST", "/counters/wins/change", R"({"op":"add"})").body["value"], 1);
}

// The operation is judged before the counter is looked up: an unknown counter with "Add" answers
// 400, not 404. Operations and counter names are both matched with their case.
TEST_F(CounterRoutesTest, ChangeRefusalsComeInTheirOrder) {
  struct Case {
    std::string path, body;
    int status;
    std::string message;
  };
  // An amount to add beyond the limit is refused, while an amount to set beyond it is accepted and
  // held at the limit. A set also needs its amount: null, which means 1 for an add, is an error
  // there.
  const Case cases[] = {
      {"/counters/nope/change", R"({"op":"Add"})", 400, "op: add, set or reset."},
      {"/counters/deaths/change", R"({"op":"add","amount":1000000001})", 400, "amount: up to ±1,000,000,000."},
      {"/counters/deaths/change", R"({"op":"set","amount":null})", 400, "amount: say what to set it to."},
      {"/counters/deaths/change", R"({"op":"add","amount":1.5})", 400, std::string(kMisfit)},
      {"/counters/Deaths/change", R"({"op":"add"})", 404, "That counter doesn't exist."},
  };
  for (const auto& c : cases) {
    std::vector<json::Value> frames = counter_frames([&] {
      const auto a = call("POST", c.path, c.body);
      EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
      EXPECT_TRUE(message(a).starts_with(c.message)) << c.body << " " << a.text;
      if (c.status == 404) {
        EXPECT_EQ(code(a), "counter_not_found");
      }
    });
    // A refused change must stay silent, or clients listening for frames would show a value that
    // was never stored.
    EXPECT_TRUE(frames.empty()) << c.body;
  }
}

// Members left out of the body keep their present values, and members the route doesn't know, such
// as "colour", are ignored.
TEST_F(CounterRoutesTest, AnEditPatchesTheDefinitionSavesItAndSetsTheValue) {
  // Only enabled changes; no value, no frame.
  Answer a;
  auto frames = counter_frames([&] { a = call("PUT", "/counters/deaths", R"({"enabled":false,"colour":"red"})"); });
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, (json::Value{{"name", "deaths"}, {"value", 0}, {"command", "!deaths"},
                                 {"reply", "{counter}: {count}"}, {"enabled", false}}));
  EXPECT_TRUE(frames.empty());
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "Counter", a.text));
  // A null command takes the command away, while leaving the member out would keep it. The value
  // in the same body is set too, and that is what sends the frame.
  frames = counter_frames([&] { a = call("PUT", "/counters/deaths", R"({"value":10,"name":"other","command":null})"); });
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["name"], "deaths") << "a name never renames";
  EXPECT_EQ(a.body["value"], 10);
  EXPECT_EQ(a.body["command"], nullptr);
  ASSERT_EQ(frames.size(), 1U);
  EXPECT_EQ(frames[0]["value"], 10);
  // Kept by the engine and in "studio_counters".
  EXPECT_EQ(engine_->studio().counters()[0].command, std::nullopt);
  // Reads the settings row itself, because the engine's own list would show the edit even if it
  // had never been saved.
  auto saved = engine_->store().with_reader_connection([](store::Connection& c) {
    return store::query_one(c, "SELECT value FROM settings WHERE key = 'studio_counters'", {},
                            [](const store::Row& r) { return r.text(0); });
  });
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find(R"("enabled":false)"), std::string::npos) << *saved;
  EXPECT_EQ(call("PUT", "/counters/deaths", R"({"command":"!deaths"})").status, 200) << "its own command is no conflict";
  // An empty object is a valid edit that changes nothing and answers the present record, here with
  // the command set just before.
  EXPECT_EQ(call("PUT", "/counters/deaths", "{}").body["command"], "!deaths");
}

// Here the counter is looked up before the members are judged, the reverse of a change: an unknown
// counter with a wrong "enabled" is a 404. Of two wrong members only one is reported, "enabled"
// ahead of "reply".
TEST_F(CounterRoutesTest, EditRefusalsComeInTheirOrderAndChangeNothing) {
  struct Case {
    std::string path, body;
    int status;
    std::string message;
  };
  // A name must still be text although an edit never applies it. Commands are compared without
  // regard to case, but the message repeats them as typed, "!WINS". A value of 1,000,000,001 is
  // refused here, not held at the limit as a set does.
  const Case cases[] = {
      {"/counters/nope", R"({"enabled":"yes"})", 404, "That counter doesn't exist."},
      {"/counters/deaths", R"({"enabled":"yes","reply":5})", 400, "enabled: must be true or false."},
      {"/counters/deaths", R"({"name":5})", 400, "name: must be text."},
      {"/counters/deaths", R"({"command":"deaths"})", 400,
       "command: start with ! and use letters, digits, - or _ (like !deaths)."},
      {"/counters/deaths", R"({"reply":"   "})", 400, "reply: write 1 to 300 characters."},
      {"/counters/deaths", R"({"command":"!WINS"})", 409, "Another counter already uses !WINS."},
      {"/counters/deaths", R"({"command":"!Roll"})", 409, "!Roll is a built-in command. Pick another name."},
      {"/counters/deaths", R"({"command":"!brb"})", 409, "!brb is a built-in command. Pick another name."},
      {"/counters/deaths", R"({"value":10.5})", 400, "value: a whole number up to ±1,000,000,000."},
      {"/counters/deaths", R"({"value":null})", 400, "value: a whole number up to ±1,000,000,000."},
      {"/counters/deaths", R"({"value":"10"})", 400, "value: a whole number up to ±1,000,000,000."},
      {"/counters/deaths", R"({"value":1000000001})", 400, "value: a whole number up to ±1,000,000,000."},
      {"/counters/deaths", "[1]", 400, std::string(kMisfit)},
  };
  for (const auto& c : cases) {
    const auto a = call("PUT", c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    EXPECT_TRUE(message(a).starts_with(c.message)) << c.body << " " << a.text;
  }
  // All cases ran on the same counter, so an edit that slipped through would show here as a
  // changed command or a disabled counter.
  EXPECT_EQ(engine_->studio().counters()[0].command, "!deaths");
  EXPECT_TRUE(engine_->studio().counters()[0].enabled);
}

// Ids are noted as the quotes are added, and the list must then follow them from the oldest to the
// newest.
TEST_F(ChatBotDataRoutesTest, QuotesAreListedByIdAndEachDeletedOnce) {
  std::vector<std::int64_t> ids;
  for (const char* text : {"first", "second", "third"}) {
    ids.push_back(call("POST", "/quotes", std::string(R"({"text":")") + text + R"("})").body["id"].get<std::int64_t>());
  }
  const auto listed = call("GET", "/quotes");
  ASSERT_EQ(listed.status, 200) << listed.text;
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "QuoteList", listed.text));
  ASSERT_EQ(listed.body.size(), 3U);
  EXPECT_EQ(listed.body[0]["text"], "first");
  EXPECT_EQ(listed.body[2]["id"], ids[2]);

  EXPECT_EQ(call("DELETE", "/quotes/+" + std::to_string(ids[1])).status, 204);
  // Deleting is not silently repeatable: the second request for the same id finds no row and
  // answers 404 instead of another 204.
  const auto again = call("DELETE", "/quotes/" + std::to_string(ids[1]));
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(code(again), "quote_not_found");
  EXPECT_EQ(again.body["error"]["hint"], "Reload the quotes list; a mod may have removed it.");
  // The last id is larger than the 64-bit maximum of 9,223,372,036,854,775,807. It is refused as
  // no id at all, like "abc", rather than wrapping round to some other quote.
  for (const char* id : {"0", "-3", "abc", "99999999999999999999"}) {
    const auto a = call("DELETE", std::string("/quotes/") + id);
    EXPECT_EQ(a.status, 404) << id;
    EXPECT_EQ(code(a), "not_found") << id;
    EXPECT_EQ(a.body["error"]["hint"], "Reload the page; it may have been deleted.") << id;
  }
  EXPECT_EQ(call("DELETE", "/quotes/00" + std::to_string(ids[2])).status, 204);
  const auto left = call("GET", "/quotes").body;
  ASSERT_EQ(left.size(), 1U);
  EXPECT_EQ(left[0]["id"], ids[0]) << "the others keep their ids";
}

// The typed name is turned into an identifier: "  Boss Deaths - Total! " becomes
// "boss_deaths_total". The command is then made from that cleaned name, and the reply, the enabled
// flag and the value take their defaults.
TEST_F(CounterRoutesTest, ACounterIsMadeFromWhatWasTypedStoredAndListed) {
  Answer a;
  auto frames = counter_frames([&] { a = call("POST", "/counters", R"({"name":"  Boss Deaths - Total! "})"); });
  ASSERT_EQ(a.status, 201) << a.text;
  EXPECT_EQ(a.body, (json::Value{{"name", "boss_deaths_total"}, {"value", 0}, {"command", "!boss_deaths_total"},
                                 {"reply", "{counter}: {count}"}, {"enabled", true}}));
  // A new counter announces its value even when it is 0, unlike an edit without a value, which
  // sends nothing.
  ASSERT_EQ(frames.size(), 1U);
  EXPECT_EQ(frames[0], (json::Value{{"name", "boss_deaths_total"}, {"value", 0}}));
  // A typed command is trimmed and put in lower case before it is kept. The value sits exactly on
  // the lower limit, which is still allowed.
  a = call("POST", "/counters",
           R"({"name":"Hugs","command":"  !HUGS ","reply":"Hugs: {count}","enabled":false,"value":-1000000000})");
  ASSERT_EQ(a.status, 201) << a.text;
  EXPECT_EQ(a.body["command"], "!hugs");
  EXPECT_EQ(a.body["value"], -1'000'000'000);
  EXPECT_EQ(a.body["enabled"], false);
  // Null asks for no command at all, whereas leaving the member out would have made "!quiet". The
  // reply of 300 characters and the value are both the largest accepted.
  a = call("POST", "/counters", R"({"name":"quiet","command":null,"value":1000000000,"reply":")" +
                                    std::string(300, 'r') + R"("})");
  ASSERT_EQ(a.status, 201) << a.text;
  EXPECT_EQ(a.body["command"], nullptr);

  const auto listed = call("GET", "/counters");
  ASSERT_EQ(listed.status, 200) << listed.text;
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "CounterList", listed.text));
  std::vector<std::string> names;
  for (const auto& c : listed.body) names.push_back(c["name"].get<std::string>());
  EXPECT_EQ(names, (std::vector<std::string>{"deaths", "wins", "boss_deaths_total", "hugs", "quiet"}));
  EXPECT_EQ(listed.body[3]["value"], -1'000'000'000);
  // Making a counter writes its row at once, even for 0. "deaths" and "wins" are listed above but
  // have no row here, because the set-up only defined them.
  auto rows = store::list_counters(engine_->store());
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (std::vector<std::pair<std::string, std::int64_t>>{
                       {"boss_deaths_total", 0}, {"hugs", -1'000'000'000}, {"quiet", 1'000'000'000}}));
}

// With both name and command wrong, the name is reported. A missing name, one of the wrong type
// and one with nothing usable left after cleaning share one message.
TEST_F(CounterRoutesTest, MakingRefusalsComeInTheirOrderAndStoreNothing) {
  const std::string name = "name: use 1 to 30 lowercase letters, digits or _ (like deaths).";
  const std::string whole = "value: must be a whole number.";
  const std::string range = "value: between -1,000,000,000 and 1,000,000,000.";
  const std::string reply = "reply: write 1 to 300 characters.";
  struct Case {
    std::string body;
    int status;
    std::string message;  // one ending in ": " is a beginning
  };
  // 9223372036854775808 is one past what 64 bits can hold and so is "not a whole number", while
  // -9223372036854775808 just fits and fails on the range instead. Names and commands are cleaned
  // before they are compared, so "DEATHS" meets "deaths" and the message says "!wins" for a typed
  // "!WINS".
  const Case cases[] = {
      {"{}", 400, name},
      {R"({"name":"!!! ü"})", 400, name},
      {R"({"name":5,"command":5})", 400, name},
      {R"({"name":"x","command":5})", 400, "command: text like !deaths, or null for none."},
      {R"({"name":"x","reply":5})", 400, "reply: must be text."},
      {R"({"name":"x","enabled":"yes"})", 400, "enabled: must be true or false."},
      {R"({"name":"x","value":1.5})", 400, whole},
      {R"({"name":"x","value":"3"})", 400, whole},
      {R"({"name":"x","value":9223372036854775808})", 400, whole},
      {R"({"name":"x","command":"deaths"})", 400, "command: start with ! and use letters, digits, - or _ (like !deaths)."},
      {R"({"name":"x","reply":"  "})", 400, reply},
      {R"({"name":"x","reply":")" + std::string(301, 'r') + R"("})", 400, reply},
      {R"({"name":"x","reply":"{count"})", 400, "reply: "},
      {R"({"name":"DEATHS"})", 409, "A counter called \"deaths\" already exists."},
      {R"({"name":"x","command":"!WINS"})", 409, "Another counter already uses !wins."},
      {R"({"name":"x","command":"!so"})", 409, "!so is a built-in command. Pick another name."},
      {R"({"name":"x","command":"!BRB"})", 409, "!brb is a built-in command. Pick another name."},
      {R"({"name":"x","value":-9223372036854775808})", 400, range},
      {R"({"name":"x","value":1000000001})", 400, range},
      {"[1]", 400, std::string(kMisfit)},
  };
  for (const auto& c : cases) {
    const auto frames = counter_frames([&] {
      const auto a = call("POST", "/counters", c.body);
      EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
      if (c.message.ends_with(": ")) {
        EXPECT_TRUE(message(a).starts_with(c.message)) << c.body << " " << a.text;
      } else {
        EXPECT_EQ(message(a), c.message) << c.body;
      }
    });
    EXPECT_TRUE(frames.empty()) << c.body;
  }
  // The two definitions are those of the set-up, so no refused request left a definition or,
  // below, a value behind.
  EXPECT_EQ(engine_->studio().counters().size(), 2U);
  EXPECT_TRUE(store::list_counters(engine_->store()).value().empty());
}

TEST_F(CounterRoutesTest, TheHundredthCounterIsTheLast) {
  std::vector<core::CounterDef> full;
  for (int i = 0; i < 100; ++i) full.push_back(core::default_counter_def("c" + std::to_string(i)));
  engine_->studio().set_counters(full);
  // The null command rules out a clash of commands. That would also answer 409, so the message is
  // what proves the limit was the reason.
  const auto a = call("POST", "/counters", R"({"name":"one_more","command":null})");
  EXPECT_EQ(a.status, 409) << a.text;
  EXPECT_EQ(message(a), "You can have up to 100 counters.");
}

TEST_F(CounterRoutesTest, ADeletedCounterLosesItsDefinitionAndItsValue) {
  // The change gives "deaths" a stored value first; without it the check for an empty store at the
  // end would prove nothing.
  ASSERT_EQ(call("POST", "/counters/deaths/change", R"({"op":"add","amount":3})").status, 200);
  EXPECT_EQ(call("DELETE", "/counters/Deaths").status, 404) << "names are matched exactly";
  Answer a;
  const auto frames = counter_frames([&] { a = call("DELETE", "/counters/deaths"); });
  EXPECT_EQ(a.status, 204) << a.text;
  EXPECT_TRUE(frames.empty());
  ASSERT_EQ(engine_->studio().counters().size(), 1U);
  EXPECT_EQ(engine_->studio().counters()[0].name, "wins");
  // A counter lives in several places: the definitions, the values held by the engine, the value
  // rows and the saved settings. A value left in any of them could come back if a counter of the
  // same name were made later.
  EXPECT_FALSE(engine_->studio().counter_values().contains("deaths"));
  EXPECT_TRUE(store::list_counters(engine_->store()).value().empty());
  // The saved text must exist as well as lack the name, so a deletion that skipped saving fails
  // here.
  auto saved = engine_->store().with_reader_connection([](store::Connection& c) {
    return store::query_one(c, "SELECT value FROM settings WHERE key = 'studio_counters'", {},
                            [](const store::Row& r) { return r.text(0); });
  });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->find("deaths"), std::string::npos) << *saved;
  const auto again = call("DELETE", "/counters/deaths");
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(code(again), "counter_not_found");
  EXPECT_EQ(again.body["error"]["hint"], "Reload the Bot page; it may have been deleted.");
}

}  // namespace
}  // namespace corvalith::server
