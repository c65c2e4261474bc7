// The stream-info routes on the real server at 127.0.0.1, called with curl,
// with Twitch played by a fake Helix on loopback: the saved view, presets made
// and deleted, the apply's three answers, and the two category searches.
#include "server/routes/streaminfo/stream_info_routes.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/streaminfo/stream_info_document.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "twitch/testing/fake_twitch.hpp"
#include "twitch/twitch_connector.hpp"

namespace corvalith::server {
namespace {

using connector::testing::FakeReply;
using connector::testing::FakeRequest;

// YouTube with no broadcast yet: the apply waits for the next one.
class BroadcastlessYoutube final : public connector::testing::IdleConnector {
 public:
  BroadcastlessYoutube() : IdleConnector(core::Platform::Youtube) {}
  // Refuses by returning the error in the Op, not by throwing. In the apply test below this
  // refusal comes back as a result that is waiting and counted as ok, unlike Twitch's 400, which
  // counts as failed.
  connector::Op<std::vector<std::string>> set_stream_info(core::StreamInfo) override {
    co_return std::unexpected(core::ConnectorError::Refused{core::Platform::Youtube, "you need a live or scheduled broadcast first"});
  }
};

// Two hits in Helix's own form. The second has no box_art_url, so one reply covers both an image
// and a null image_url.
constexpr std::string_view kHits = R"({"data":[{"id":"509658","name":"Just Chatting","box_art_url":"https://art/jc.jpg"},)"
                                   R"({"id":"1","name":"Just Dance"}]})";

class StreamInfoRoutesTest : public CoreRoutesTest {
 protected:
  // The body of a destructor runs before the members and the base fixture go, so the fake stops
  // serving while the engine and the handlers' data still exist.
  ~StreamInfoRoutesTest() override { twitch_.server().stop(); }

  // Installs the real Twitch connector with its Helix calls sent to the fake. Tests call it after
  // their checks of the unconnected state, and register the fake's handlers before the first
  // request that needs them.
  void connect_twitch() {
    engine_->connectors().install(
        std::make_shared<twitch::TwitchConnector>("100", twitch_.helix({"channel:manage:broadcast"})), std::nullopt);
  }
  void connect(connector::ConnectorHandle c) { engine_->connectors().install(std::move(c), std::nullopt); }
  // The error code and the sentence are part of what the page relies on, so both are compared
  // whole. These are EXPECTs: a mismatch is reported under the label and the remaining cases still
  // run.
  void expect_refusal(const Answer& a, int status, std::string_view code_text, std::string_view text,
                      const std::string& what) {
    EXPECT_EQ(a.status, status) << what << " " << a.text;
    EXPECT_EQ(code(a), code_text) << what;
    EXPECT_EQ(message(a), text) << what;
  }
  // Reads the saved document through the engine, not through the view route, so the count doesn't
  // depend on the route under test. A failed load gives 0 but also fails the test, so it can't
  // pass for an empty history.
  std::size_t history() {
    auto doc = run(engine::load_stream_info(*engine_));
    EXPECT_TRUE(doc);
    return doc ? doc->history.size() : 0;
  }
  // The schema is fetched from the running server, so a reply is held against what that same
  // server publishes.
  testing::SchemaSource openapi() { return testing::served_openapi(base_, session()); }

  // As a member of the derived fixture it is destroyed before the base, whose engine may still
  // hold the connector pointing at it.
  twitch::testing::FakeTwitch twitch_;
};

TEST_F(StreamInfoRoutesTest, TheViewListsWhatIsSavedAndWhatEachPlatformNeeds) {
  // Asked before anything is connected or saved: last is null while the two lists are empty
  // arrays, so a reader can loop over them without a null check.
  const auto empty = call("GET", "/stream-info");
  ASSERT_EQ(empty.status, 200) << empty.text;
  EXPECT_EQ(empty.body["last"], nullptr);
  EXPECT_EQ(empty.body["presets"], json::Value::array());
  EXPECT_EQ(empty.body["history"], json::Value::array());
  // The size is asserted first because the lines below index the array. The order is part of the
  // check: Twitch at 0 and Kick at 2.
  ASSERT_EQ(empty.body["platforms"].size(), 3u);
  EXPECT_EQ(empty.body["platforms"][0]["platform"], "twitch");
  EXPECT_EQ(empty.body["platforms"][0]["needs"], "Connect Twitch in Settings, Accounts.");
  EXPECT_EQ(empty.body["platforms"][2]["needs"], "Connect Kick in Settings, Accounts.");
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "StreamInfoView", empty.text));

  twitch_.on("PATCH /helix/channels", [](const FakeRequest&) { return FakeReply::empty(204); });
  connect_twitch();
  // The apply leaves the history entry and the preset call leaves the preset that the second view
  // shows. Both are ASSERTs, since the checks below would index empty lists without them.
  ASSERT_EQ(call("POST", "/stream-info/apply", R"({"info":{"title":"Late night build"}})").status, 200);
  ASSERT_EQ(call("POST", "/stream-info/presets", R"({"name":"Evening","info":{"title":"Chill"}})").status, 201);
  const auto full = call("GET", "/stream-info");
  ASSERT_EQ(full.status, 200) << full.text;
  // After a single apply, last and the first history entry must be the same record, compared whole
  // and not just by title.
  EXPECT_EQ(full.body["last"], full.body["history"][0]);
  EXPECT_EQ(full.body["last"]["info"]["title"], "Late night build");
  EXPECT_EQ(full.body["presets"][0]["name"], "Evening");
  EXPECT_EQ(full.body["platforms"][0]["can_edit"], true);
  // Once Twitch is connected its needs sentence turns to null, which is how the page tells that
  // nothing is left to do.
  EXPECT_EQ(full.body["platforms"][0]["needs"], nullptr);
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "StreamInfoView", full.text));
}

TEST_F(StreamInfoRoutesTest, PresetsAreMadeWithTheirOwnIdAndDeletedByIt) {
  // The body brings its own id and time, an unknown member x and spaces around the name. The
  // unknown member is no error, the id and time are replaced, and the spaces are trimmed.
  const auto made = call("POST", "/stream-info/presets",
                         R"({"id":"mine","updated_at":5,"name":"  Evening Chill  ","info":{"title":"Chill"},"x":1})");
  ASSERT_EQ(made.status, 201) << made.text;
  EXPECT_EQ(made.body["name"], "Evening Chill");
  const std::string id = made.body["id"];
  EXPECT_EQ(id.size(), 26u);
  // The 5 sent in the body would show here if it had been kept; the saved time is much later.
  EXPECT_GT(made.body["updated_at"].get<std::int64_t>(), 5);
  // Compared as text because the order of members is lost to a check on the parsed body. In name
  // order id comes before info, name and updated_at.
  EXPECT_TRUE(made.text.starts_with(R"({"id":)")) << "members in name order: " << made.text;
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "Preset", made.text));

  // The body's id is never used: this is a second preset.
  const auto second = call("POST", "/stream-info/presets",
                           R"({"id":")" + id + R"(","name":")" + std::string(60, 'n') + R"( ","info":{"title":"B"}})");
  // The name is 60 letters and a space, 61 characters as sent. It is taken because the limit is
  // applied after trimming.
  ASSERT_EQ(second.status, 201) << second.text;
  EXPECT_NE(second.body["id"], id);

  struct Case {
    std::string body;
    int status;
    std::string code;
    std::string message;
  };
  const std::string name_rule = "name: give the preset a name of 1 to 60 characters.";
  // Spaces alone trim to length 0, and 61 letters are one over the limit. A name clashes with a
  // saved one whatever its letter case, and the sentence quotes the new name, trimmed, not the
  // saved "Evening Chill".
  const Case refused[] = {
      {R"({"name":"   ","info":{"title":"x"}})", 400, "invalid", name_rule},
      {R"({"name":")" + std::string(61, 'n') + R"(","info":{"title":"x"}})", 400, "invalid", name_rule},
      {R"({"name":"evening chill","info":{"title":"x"}})", 409, "conflict", R"(A preset called "evening chill" already exists.)"},
      {R"({"name":"Evening Chill ","info":{"title":"x"}})", 409, "conflict", R"(A preset called "Evening Chill" already exists.)"},
      {R"({"name":"Empty","info":{}})", 400, "invalid",
       "Fill in at least one of title, category, tags, language, description or thumbnail."},
  };
  for (const auto& c : refused) expect_refusal(call("POST", "/stream-info/presets", c.body), c.status, c.code, c.message, c.body);
  // Leaving info out is a different failure from sending it empty: the body can't be read at all,
  // so the answer is about a field and not about filling one in. Just the start of that sentence
  // is compared.
  const auto missing = call("POST", "/stream-info/presets", R"({"name":"No info"})");
  EXPECT_EQ(missing.status, 400);
  EXPECT_TRUE(message(missing).starts_with("A field is missing or wrong: ")) << missing.text;

  std::string other_case = id;
  // Flips the case of the first letter in the id. In ASCII the two cases differ by the bit 0x20,
  // so 'A' (0x41) becomes 'a' (0x61). The cast to unsigned char is needed because isalpha is
  // undefined for a negative char.
  for (char& c : other_case) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      c = static_cast<char>(c ^ 0x20);
      break;
    }
  }
  // An id without letters would come through unchanged, and the DELETE below would then remove the
  // real preset.
  ASSERT_NE(other_case, id);
  const auto miss = call("DELETE", "/stream-info/presets/" + other_case);
  expect_refusal(miss, 404, "preset_not_found", "That preset doesn't exist.", "another letter case");
  EXPECT_EQ(miss.body["error"]["hint"], "Reload the page; it may have been deleted.");
  // The first delete answers 204 and the same call again 404: deleting a preset that is already
  // gone is reported, not passed over.
  EXPECT_EQ(call("DELETE", "/stream-info/presets/" + id).status, 204);
  EXPECT_EQ(call("DELETE", "/stream-info/presets/" + id).status, 404);
  const auto left = call("GET", "/stream-info").body["presets"];
  // The second preset is still there, so the delete removed the one the path named and no other.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["id"], second.body["id"]);
}

// A change replaces the preset the path names, in its place; it never makes one.
TEST_F(StreamInfoRoutesTest, APresetIsReplacedInItsPlaceByThePathsId) {
  // Two presets, P0 and P1, kept in the order they were made. The second is there to clash with
  // and to show that positions don't move.
  std::string ids[2];
  for (int i = 0; i < 2; ++i) {
    const auto made = call("POST", "/stream-info/presets",
                           R"({"name":"P)" + std::to_string(i) + R"(","info":{"title":"t"}})");
    ASSERT_EQ(made.status, 201) << made.text;
    ids[i] = made.body["id"];
  }
  // The body carries the other preset's id and an old time. If the body's id won, P1 would be
  // overwritten in place of P0.
  const auto changed = call("PUT", "/stream-info/presets/" + ids[0],
                            R"({"id":")" + ids[1] + R"(","updated_at":5,"name":"  p1x ","info":{"title":"Late show"}})");
  ASSERT_EQ(changed.status, 200) << changed.text;
  EXPECT_EQ(changed.body["id"], ids[0]) << "the path's id, not the body's";
  EXPECT_EQ(changed.body["name"], "p1x");
  EXPECT_GT(changed.body["updated_at"].get<std::int64_t>(), 5);
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "PresetSaved", changed.text));
  // Its own name in another letter case is no clash.
  EXPECT_EQ(call("PUT", "/stream-info/presets/" + ids[0], R"({"name":"P1X","info":{"title":"x"}})").status, 200);

  const std::string name_rule = "name: give the preset a name of 1 to 60 characters.";
  // "p1" differs from the other preset's "P1" by letter case alone, so it clashes; the preset's
  // own name is left out of that comparison, as the 200 above shows.
  expect_refusal(call("PUT", "/stream-info/presets/" + ids[0], R"({"name":"p1","info":{"title":"x"}})"), 409,
                 "conflict", R"(A preset called "p1" already exists.)", "the other's name");
  expect_refusal(call("PUT", "/stream-info/presets/" + ids[0], R"({"name":" ","info":{"title":"x"}})"), 400, "invalid",
                 name_rule, "no name");
  // The name and info are valid here, so the unknown id is the one reason left to refuse. A PUT
  // that created presets would answer with success and leave a third one.
  expect_refusal(call("PUT", "/stream-info/presets/nope", R"({"name":"New","info":{"title":"x"}})"), 404,
                 "preset_not_found", "That preset doesn't exist.", "an unknown id");
  EXPECT_EQ(call("PUT", "/stream-info/presets/" + ids[0], R"({"name":"No info"})").status, 400);

  // The list must show the last change that was accepted, "P1X" with title "x". Had one of the
  // refused changes been partly saved, its name would show here.
  const auto left = call("GET", "/stream-info").body["presets"];
  ASSERT_EQ(left.size(), 2u) << "nothing was made";
  EXPECT_EQ(left[0]["id"], ids[0]);
  EXPECT_EQ(left[0]["name"], "P1X");
  EXPECT_EQ(left[0]["info"]["title"], "x");
  EXPECT_EQ(left[1]["name"], "P1");
}

TEST_F(StreamInfoRoutesTest, FiftyPresetsAreTheMostAndTheCountComesFirst) {
  core::stream_info::Saved doc;
  // Fifty presets are written straight into the document, P0 to P49, without fifty calls to the
  // route.
  for (int i = 0; i < 50; ++i) doc.presets.push_back(core::Preset{"id" + std::to_string(i), "P" + std::to_string(i), {}, 1});
  // The last entry now shares its id with the one at index 7, so deleting id7 must take out
  // indexes 7 and 49.
  doc.presets.back().id = "id7";  // a hand-edited document: one id twice
  ASSERT_TRUE(run(engine::save_stream_info(*engine_, doc)));
  // Even a name that would be refused meets the count first.
  expect_refusal(call("POST", "/stream-info/presets", R"({"name":"","info":{"title":"x"}})"), 409, "conflict",
                 "You can save up to 50 presets.", "the 51st");
  EXPECT_EQ(call("DELETE", "/stream-info/presets/id7").status, 204);
  EXPECT_EQ(call("POST", "/stream-info/presets", R"({"name":"New","info":{"title":"x"}})").status, 201);
  const auto left = call("GET", "/stream-info").body["presets"];
  // 50 less the two with id7 is 48, and the new preset makes 49. Removing just the first match
  // would leave 49 before the POST and 50 here.
  ASSERT_EQ(left.size(), 49u) << "both presets of the id went";
  // With index 7 gone, id8 moves up into its place, and the new preset goes to the end at index
  // 48.
  EXPECT_EQ(left[7]["id"], "id8") << "the others keep their order";
  EXPECT_EQ(left[48]["name"], "New");
}

TEST_F(StreamInfoRoutesTest, AnApplyAnswersBySayingWhichPlatformsTookIt) {
  // Nothing is connected at this point, so the checks up to the first history count must come
  // before the connectors are installed. The bodies are valid, which leaves the lack of a target
  // as the reason for the 422.
  expect_refusal(call("POST", "/stream-info/apply", R"({"info":{"title":"x"}})"), 422, "no_platforms",
                 "No platform is connected, so there's nowhere to send this.", "nothing connected");
  expect_refusal(call("POST", "/stream-info/apply", R"({"info":{"title":"x"},"platforms":[]})"), 422, "no_platforms",
                 "No platform is connected, so there's nowhere to send this.", "an empty filter");
  // The body in its positional form reads the same.
  expect_refusal(call("POST", "/stream-info/apply", R"([{"title":"x"}])"), 422, "no_platforms",
                 "No platform is connected, so there's nowhere to send this.", "positional");
  // Still with nothing connected, yet the answer is 400 and not 422: the platform names are
  // checked before the connected platforms are looked at. Names are matched by exact case, so
  // "Kick" is unknown.
  expect_refusal(call("POST", "/stream-info/apply", R"([{"title":"x"},["Kick"]])"), 400, "invalid",
                 R"("Kick" isn't a platform; use twitch, youtube, kick or facebook.)", "positional platforms");
  EXPECT_EQ(history(), 0u) << "no push, no history";

  // Shared with the fake's thread, which keeps its handler past this body.
  const auto refuse = std::make_shared<std::atomic<bool>>(false);
  // One handler serves both outcomes: 204 while the flag is false, 400 once it is set. The change
  // takes effect between calls without registering a second handler.
  twitch_.on("PATCH /helix/channels", [refuse](const FakeRequest&) {
    return *refuse ? FakeReply::json(400, R"({"message":"title is too spicy"})") : FakeReply::empty(204);
  });
  connect_twitch();
  connect(std::make_shared<BroadcastlessYoutube>());
  struct Refusal {
    std::string body;
    std::string message;
  };
  // With two platforms connected these fail on the body alone. Facebook is a known platform but
  // has no stream info to set, and it refuses the whole body even though kick stands beside it.
  const Refusal refused[] = {
      {R"({"info":{"title":"x"},"platforms":["Twitch"]})", R"("Twitch" isn't a platform; use twitch, youtube, kick or facebook.)"},
      {R"({"info":{"title":"x"},"platforms":["kick","facebook"]})", "platforms: Facebook has no stream info."},
      {R"({"info":{}})", "Fill in at least one of title, category, tags, language, description or thumbnail."},
  };
  for (const auto& r : refused) expect_refusal(call("POST", "/stream-info/apply", r.body), 400, "invalid", r.message, r.body);
  EXPECT_TRUE(message(call("POST", "/stream-info/apply", R"({"platforms":["twitch"]})")).starts_with("A field is missing or wrong: "));
  EXPECT_EQ(history(), 0u) << "a refused body pushes nothing";

  // Twitch is named twice but gives one result and ok is 1, so a repeated name is a single target.
  const auto once = call("POST", "/stream-info/apply", R"({"info":{"title":"Build"},"platforms":["twitch","twitch"]})");
  ASSERT_EQ(once.status, 200) << once.text;
  // The whole text is compared, which also fixes the member order and shows that a plain success
  // carries no waiting member.
  EXPECT_EQ(once.text, R"({"failed":0,"ok":1,"results":[{"applied":["title"],"error":null,"ok":true,)"
                       R"("platform":"twitch","skipped":[]}]})");
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "StreamInfoApplied", once.text));

  // YouTube without a broadcast waits, which counts as taken.
  const auto waiting = call("POST", "/stream-info/apply", R"({"info":{"title":"Build"},"platforms":["youtube"]})");
  ASSERT_EQ(waiting.status, 200) << waiting.text;
  EXPECT_EQ(waiting.body["results"][0]["waiting"], true);

  *refuse = true;
  // No platforms member means the connected ones. Twitch now refuses and YouTube waits, which
  // gives 1 failed and 1 ok, and a mix of the two is answered with 207.
  const auto some = call("POST", "/stream-info/apply", R"({"info":{"title":"Build"}})");
  ASSERT_EQ(some.status, 207) << some.text;
  EXPECT_EQ(some.body["ok"], 1);
  EXPECT_EQ(some.body["failed"], 1);
  EXPECT_EQ(some.body["results"][0]["platform"], "twitch");
  EXPECT_EQ(some.body["results"][0]["ok"], false);
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "StreamInfoApplied", some.text));

  // A platform with no connector is still a target of the filter, and fails.
  const auto none = call("POST", "/stream-info/apply", R"({"info":{"title":"Build"},"platforms":["twitch","kick"]})");
  // Twitch refuses and Kick has no connector, so 0 are ok and 2 failed. That is a 422, but the
  // body still carries the counts and each platform's result beside the error, so the page can
  // show who said what.
  expect_refusal(none, 422, "stream_info_failed", "No platform took the change.", "every target refused");
  EXPECT_EQ(none.body["error"]["hint"], "See what each platform said below.");
  EXPECT_EQ(none.body["ok"], 0);
  EXPECT_EQ(none.body["failed"], 2);
  ASSERT_EQ(none.body["results"].size(), 2u);
  EXPECT_EQ(none.body["results"][1]["platform"], "kick");
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "StreamInfoRefused", none.text));
  // The four are the single Twitch push, the waiting YouTube one, the mixed one and the one that
  // failed everywhere. An apply is recorded even when no platform took it.
  EXPECT_EQ(history(), 4u) << "every apply that reached the platforms is one entry";
}

TEST_F(StreamInfoRoutesTest, ASearchAsksOnePlatformWithTheTrimmedText) {
  struct Refusal {
    std::string query;
    std::string message;
  };
  const std::string q_rule = "q: type 1 to 100 characters to search.";
  // A missing platform reads as an empty name, and a missing q as an empty text. Two encoded
  // spaces trim to nothing and 101 letters are one too many. No connector is needed for these: the
  // query is checked first.
  const Refusal refused[] = {
      {"q=chat", R"("" isn't a platform; use twitch, youtube, kick or facebook.)"},
      {"platform=Twitch&q=chat", R"("Twitch" isn't a platform; use twitch, youtube, kick or facebook.)"},
      {"platform=twitch&q=%20%20", q_rule},
      {"platform=twitch", q_rule},
      {"platform=twitch&q=" + std::string(101, 'a'), q_rule},
  };
  for (const auto& r : refused) {
    expect_refusal(call("GET", "/stream-info/categories?" + r.query), 400, "invalid", r.message, r.query);
  }
  // A well-formed query with no connector gets 422, while a malformed one above got 400.
  const auto away = call("GET", "/stream-info/categories?platform=twitch&q=chat");
  expect_refusal(away, 422, "unavailable", "Twitch isn't connected", "not connected");
  EXPECT_EQ(away.body["error"]["hint"], "Connect the account in Settings → Accounts.");

  twitch_.on("GET /helix/search/categories", [](const FakeRequest&) { return FakeReply::json(200, std::string(kHits)); });
  connect_twitch();
  // The encoded spaces at both ends are trimmed and the one in the middle stays, as the query
  // recorded by the fake shows further down.
  const auto found = call("GET", "/stream-info/categories?platform=twitch&q=%20just%20chatting%20");
  ASSERT_EQ(found.status, 200) << found.text;
  // The reply renames box_art_url to image_url, and a hit without art gets null instead of losing
  // the member.
  EXPECT_EQ(found.text, R"({"items":[{"id":"509658","image_url":"https://art/jc.jpg","name":"Just Chatting"},)"
                        R"({"id":"1","image_url":null,"name":"Just Dance"}],"platform":"twitch"})");
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "CategorySearch", found.text));
  // 100 letters of another alphabet are more than 100 bytes, and still taken.
  std::string hundred;
  // Each letter is two bytes, so the text is 200 bytes once decoded but 100 characters. The pluses
  // around it in the call below decode to spaces and are trimmed, otherwise the length would be
  // 104.
  for (int i = 0; i < 100; ++i) hundred += "%D0%B6";  // ж
  EXPECT_EQ(call("GET", "/stream-info/categories?platform=twitch&q=++" + hundred + "++").status, 200);
  std::vector<std::string> asked;
  for (const auto& r : twitch_.server().requests()) {
    if (r.path() == "/helix/search/categories") asked.push_back(r.query());
  }
  // Two searches reached the fake, one for each accepted query. The refused ones never left the
  // server.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "query=just+chatting&first=10");

  // A connected platform with no categories to offer answers 200 with an empty list, not an error.
  connect(std::make_shared<connector::testing::IdleConnector>(core::Platform::Facebook));
  const auto facebook = call("GET", "/stream-info/categories?platform=facebook&q=chat");
  ASSERT_EQ(facebook.status, 200) << facebook.text;
  EXPECT_EQ(facebook.text, R"({"items":[],"platform":"facebook"})");
}

TEST_F(StreamInfoRoutesTest, TheCategoryEverywhereIsEachConnectedPlatformsOwnName) {
  // With nobody connected this search is an empty 200, unlike the search on one named platform,
  // which answers 422. The text is still checked, so a blank one is refused.
  const auto nobody = call("GET", "/stream-info/categories/as?q=chat");
  ASSERT_EQ(nobody.status, 200) << nobody.text;
  EXPECT_EQ(nobody.text, R"({"items":[]})");
  expect_refusal(call("GET", "/stream-info/categories/as?q=%20"), 400, "invalid", "q: type 1 to 100 characters.", "blank");

  // Read by the fake's thread and set by the test's, hence atomic; the shared pointer keeps it
  // alive for as long as the handler is held.
  const auto down = std::make_shared<std::atomic<bool>>(false);
  twitch_.on("GET /helix/search/categories", [down](const FakeRequest&) {
    return *down ? FakeReply::json(503, R"({"message":"down"})") : FakeReply::json(200, std::string(kHits));
  });
  connect_twitch();
  connect(std::make_shared<connector::testing::IdleConnector>(core::Platform::Youtube));
  const auto found = call("GET", "/stream-info/categories/as?q=just+chatting");
  ASSERT_EQ(found.status, 200) << found.text;
  // Twitch's name comes from the hit that matches the text. YouTube's is a fixed "Gaming" with a
  // note, from a connector that does nothing.
  EXPECT_EQ(found.text, R"({"items":[{"name":"Just Chatting","note":null,"platform":"twitch"},)"
                        R"({"name":"Gaming","note":"YouTube picks the game from your stream; change it in YouTube Studio.",)"
                        R"("platform":"youtube"}]})");
  EXPECT_TRUE(testing::body_matches_schema(openapi(), "CategoriesAs", found.text));

  // "the" alone is no word to match by.
  const auto the = call("GET", "/stream-info/categories/as?q=the");
  // The fake still returns both hits, but neither is taken as a match for "the", so the name is
  // null and the note says why.
  EXPECT_EQ(the.body["items"][0]["name"], nullptr);
  EXPECT_EQ(the.body["items"][0]["note"], R"(Twitch has no category called "the".)");
  *down = true;
  const auto failed = call("GET", "/stream-info/categories/as?q=chatting");
  // One platform failing doesn't fail the request: the 503 turns into Twitch's note, and YouTube's
  // item keeps its name.
  ASSERT_EQ(failed.status, 200) << failed.text;
  EXPECT_EQ(failed.body["items"][0]["note"], "Twitch didn't answer.");
  EXPECT_EQ(failed.body["items"][1]["name"], "Gaming");
}

TEST_F(StreamInfoRoutesTest, KeysNeedGoLiveToChangeAndOwnersDevicesReachTheApply) {
  // The same body is sent with two keys, so the scope alone decides: StudioControl gets 403 and
  // GoLive 201. ReadOnly is enough for the search below, which changes nothing.
  EXPECT_EQ(call("POST", "/stream-info/presets", R"({"name":"A","info":{"title":"x"}})",
                 api_key({core::ApiKeyScope::StudioControl})).status, 403);
  EXPECT_EQ(call("POST", "/stream-info/presets", R"({"name":"A","info":{"title":"x"}})",
                 api_key({core::ApiKeyScope::GoLive})).status, 201);
  EXPECT_EQ(call("GET", "/stream-info/categories/as?q=x", "", api_key({core::ApiKeyScope::ReadOnly})).status, 200);
  // The gateway is handed the full path with /api/v1, the headers and the device with its role;
  // there is no session or key here.
  RemoteCall c{"POST", "/api/v1/stream-info/apply", {{"content-type", "application/json"}}, R"({"info":{"title":"x"}})",
               "phone", "owner"};
  const auto reply = run(server_.remote_gateway->call(std::move(c)));
  EXPECT_EQ(reply.status, 422) << reply.body;  // reached the route: nothing is connected
  EXPECT_NE(reply.body.find("no_platforms"), std::string::npos) << reply.body;
}

}  // namespace
}  // namespace corvalith::server
