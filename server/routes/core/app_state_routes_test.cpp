// The set-up, session figures and tip page routes on the real server: what a
// fresh install answers, what the engine's state makes of them, who may ask.
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/settings/settings_service.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::server {
namespace {

using AppStateRoutesTest = CoreRoutesTest;

// Pins the order of the list as well as its members, as a client may show the themes just as they
// come.
TEST_F(AppStateRoutesTest, ThemesAreTheFiveInTheirOrder) {
  const auto themes = call("GET", "/themes", "", api_key({core::ApiKeyScope::ReadOnly}));
  ASSERT_EQ(themes.status, 200) << themes.text;
  std::string ids;
  // Each id is followed by a space, which is why the expected text ends in one.
  for (const auto& t : themes.body) ids += t["id"].get<std::string>() + " ";
  EXPECT_EQ(ids, "molten daylight arcade minimal sticker ");
  EXPECT_EQ(themes.body[0]["description"], "Liquid-metal cards with a cobalt edge. The default.");
  // The same text comes back without an API key, so the key changes nothing in the answer.
  EXPECT_EQ(call("GET", "/themes").text, themes.text);
}

// Completing set-up is idempotent: the second call gets the same empty 204 as the first.
TEST_F(AppStateRoutesTest, CompletingSetUpTwiceIsDoneAndTheStatusSaysSo) {
  EXPECT_EQ(call("GET", "/status").body["setup_done"], false);
  // Tried while set-up is still open, so a refused key that changed something would have had
  // something to change.
  EXPECT_EQ(call("POST", "/setup/complete", "", api_key({core::ApiKeyScope::ReadOnly})).status, 403);
  for (int i = 0; i < 2; ++i) {
    const auto done = call("POST", "/setup/complete");
    EXPECT_EQ(done.status, 204) << done.text;
    EXPECT_TRUE(done.text.empty());
  }
  // The flag is kept in the store as the text "true", while the status shows it as a JSON boolean.
  EXPECT_EQ(engine::read_setting(engine_->store(), "setup_done").value(), std::optional<std::string>("true"));
  EXPECT_EQ(call("GET", "/status").body["setup_done"], true);
  // The Settings scope is enough for this call, where ReadOnly alone was refused above.
  EXPECT_EQ(call("POST", "/setup/complete", "", api_key({core::ApiKeyScope::Settings})).status, 204);
}

// Paired devices and the remote link read the session from the status alone:
// every member is there before a stream, and only three platforms say live.
TEST_F(AppStateRoutesTest, TheStatusCarriesTheStreamSession) {
  const auto before = call("GET", "/status");
  ASSERT_EQ(before.status, 200) << before.text;
  EXPECT_EQ(before.body["headless"], false);
  EXPECT_EQ(before.body["live"], json::parse_value(R"({"kick":false,"twitch":false,"youtube":false})").value());
  json::Value session = before.body["session"];
  // Credits are taken out of this copy so the rest can be compared as one text; they are only
  // checked for being an object, below.
  session.erase("credits");
  // Compared as text, so an absent value must be written as null, and empty lists and objects must
  // be present and not left out.
  EXPECT_EQ(json::value_to_text(session),
            R"({"bits":0,"chat_lines":{},"follows":0,"latest_follower":null,"latest_sub":null,"latest_tip":null,)"
            R"("peak_viewers":0,"started_at":null,"subs":0,"tips":[],"top_tip":null})");
  EXPECT_TRUE(before.body["session"]["credits"].is_object());

  engine_->settings().update([](engine::SettingsState& s) {
    // Facebook is live in the engine but must not turn up in the answer, whose live object keeps
    // its three members.
    s.live[core::Platform::Facebook] = true;
    s.live[core::Platform::Kick] = true;
    s.stream.started_at = 1000;
    s.stream.latest_follower = "ana";
    // A tip is a name and an amount, answered as a two-item array: "bo" with 500 minor units of
    // EUR.
    s.stream.latest_tip = std::pair{std::string("bo"), core::Money{500, "EUR"}};
    s.stream.top_tip = std::pair{std::string("cy"), core::Money{900, "USD"}};
    s.stream.chat_lines = {{core::Platform::Kick, 7}};
  });
  const auto during = call("GET", "/status");
  // Twitch and YouTube were never set in the engine's map and still answer false.
  EXPECT_EQ(during.body["live"], json::parse_value(R"({"kick":true,"twitch":false,"youtube":false})").value());
  EXPECT_EQ(during.body["session"]["started_at"], 1000);
  EXPECT_EQ(during.body["session"]["latest_follower"], "ana");
  EXPECT_EQ(during.body["session"]["latest_tip"], json::parse_value(R"(["bo",{"currency":"EUR","minor":500}])").value());
  EXPECT_EQ(during.body["session"]["top_tip"], json::parse_value(R"(["cy",{"currency":"USD","minor":900}])").value());
  EXPECT_EQ(during.body["session"]["chat_lines"], json::parse_value(R"({"kick":7})").value());
}

// Checks the figures first on an untouched engine, then after its state is set directly, with no
// platform connected.
TEST_F(AppStateRoutesTest, SessionStatsBeforeAnyStreamAndDuringOne) {
  const auto before = call("GET", "/stats/session", "", api_key({core::ApiKeyScope::ReadOnly}));
  ASSERT_EQ(before.status, 200) << before.text;
  // The whole text is compared, so a new or missing member fails here too.
  EXPECT_EQ(before.text,
            R"({"bits":0,"follows":0,"live":false,"messages":0,"peak_viewers":0,"started_at":null,"subs":0,)"
            R"("tips":[],"viewers":{}})");

  engine_->settings().update([](engine::SettingsState& s) {
    // One live platform is enough for the single live flag in this answer to become true.
    s.live[core::Platform::Kick] = true;
    s.viewers[core::Platform::Kick] = 40;
    s.peak_viewers = 55;
    s.stream.started_at = 1000;
    s.stream.follows = 3;
    // One total is negative, to show that it is answered as it stands and neither dropped nor
    // raised to zero.
    s.stream.money_totals = {{"EUR", 500}, {"USD", -20}};
    s.stream.chat_lines = {{core::Platform::Kick, 7}, {core::Platform::Youtube, 2}};
  });
  const auto during = call("GET", "/stats/session");
  EXPECT_EQ(during.body["live"], true);
  EXPECT_EQ(during.body["started_at"], 1000);
  // The chat lines of both platforms are added up: 7 from Kick and 2 from YouTube make 9.
  EXPECT_EQ(during.body["messages"], 9);
  EXPECT_EQ(during.body["tips"], json::parse_value(R"([{"currency":"EUR","minor":500},{"currency":"USD","minor":-20}])").value());
  // YouTube has chat lines but no viewer count, so it gets no entry here, not even a zero.
  EXPECT_EQ(during.body["viewers"], json::parse_value(R"({"kick":40})").value());
}

TEST_F(AppStateRoutesTest, ChannelTotalsShowOnlyPlatformsWithASavedAccount) {
  const auto none = call("GET", "/channel-totals");
  ASSERT_EQ(none.status, 200) << none.text;
  EXPECT_EQ(none.text, R"({"totals":{}})");

  engine::ChannelTotals totals;
  // Both platforms get a follower total in the cache, so a missing one in the answer can't come
  // from missing figures.
  totals[{core::Platform::Twitch, store::ChannelMetric::Followers}] = core::ChannelTotal{120, {}, {}, false, false, 5};
  totals[{core::Platform::Kick, store::ChannelMetric::Followers}] = core::ChannelTotal{9, {}, {}, false, true, 6};
  // The second argument names the platforms with an account. Kick isn't among them, so its total
  // of 9 must stay hidden.
  engine_->channel_totals().replace(std::move(totals), {core::Platform::Twitch});
  const auto some = call("GET", "/channel-totals", "", api_key({core::ApiKeyScope::ReadOnly}));
  ASSERT_EQ(some.status, 200) << some.text;
  EXPECT_EQ(some.body["totals"]["twitch"]["followers"]["value"], 120);
  EXPECT_FALSE(some.body["totals"].contains("kick")) << "Kick's account is gone";
  // The body is also held against the schema the running server itself serves.
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "ChannelTotalsResponse", some.text));
}

// The steps share one saved document, so their order matters: "ada" is stored once and must
// survive each refused change after it.
TEST_F(AppStateRoutesTest, TheTipPageIsReadAsSavedAndStaysWithoutARelay) {
  const auto none = call("GET", "/tips");
  ASSERT_EQ(none.status, 200) << none.text;
  EXPECT_EQ(none.text, R"({"display_name":null,"handle":null,"kofi":null,"message":null,"page_url":null,)"
                       R"("razorpay":null,"stripe":null,"webhooks":null})");

  // Written straight to the store, past the route, with a member the tip page doesn't know.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "tips", R"({"handle":"ada","extra":[1]})"));
  // The saved document comes back with its unknown member and without the nulls an unset page
  // shows.
  EXPECT_EQ(call("GET", "/tips").text, R"({"extra":[1],"handle":"ada"})");

  const auto refused = call("DELETE", "/tips");
  EXPECT_EQ(refused.status, 422) << refused.text;
  EXPECT_EQ(message(refused), "This build of Corvalith has no relay set up, so Kick, Facebook and tips can't work.");
  EXPECT_EQ(call("GET", "/tips").body["handle"], "ada");
  // Each is valid JSON but no object. They get 400 although there is no relay either, so the shape
  // is judged before the relay.
  for (const char* body : {"[]", "\"ada\"", "5", "null"}) {
    const auto shape = call("PUT", "/tips", body);
    EXPECT_EQ(shape.status, 400) << body;
    EXPECT_EQ(message(shape), "The tip page settings must be an object.") << body;
    EXPECT_EQ(shape.body["error"]["hint"], "Send { handle, display_name, message, razorpay?, kofi?, stripe? }.");
  }
  // An object passes the shape check and is then stopped by the missing relay, hence 422 and not
  // 400.
  const auto no_relay = call("PUT", "/tips", R"({"handle":"bea"})");
  EXPECT_EQ(no_relay.status, 422) << no_relay.text;
  EXPECT_EQ(message(no_relay), "This build of Corvalith has no relay set up, so Kick, Facebook and tips can't work.");
  EXPECT_EQ(call("GET", "/tips").body["handle"], "ada");

  // The tip page is kept on the PC: no key may read or take it down.
  const std::string key = api_key({core::ApiKeyScope::Settings, core::ApiKeyScope::ReadOnly});
  EXPECT_EQ(call("GET", "/tips", "", key).status, 403);
  EXPECT_EQ(call("DELETE", "/tips", "", key).status, 403);
  EXPECT_EQ(call("PUT", "/tips", R"({"handle":"bea"})", key).status, 403);

  // A cut-off document, put in the store directly; it must be reported as an error, or a damaged
  // page would look like one never set up.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "tips", "{"));
  EXPECT_EQ(call("GET", "/tips").status, 500) << "a damaged document is not answered as none";
}

}  // namespace
}  // namespace corvalith::server
