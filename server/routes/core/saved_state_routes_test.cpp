// The reads the page opens with, on the real server: the status document, the
// saved settings, alert rules and goals, the local backups and a pairing code.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/version.hpp"
#include "core/labels/goals.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/settings/settings_service.hpp"
#include "server/session_tokens.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::server {
namespace {

using SavedStateRoutesTest = CoreRoutesTest;

// Read twice around making one overlay: setup_done goes from false to true although nothing here
// calls the route that ends set-up. The first read uses a key with the Chat scope alone, the
// second the fixture's default caller.
TEST_F(SavedStateRoutesTest, StatusSaysTheVersionPortAndWhetherSetUpIsDone) {
  const auto before = call("GET", "/status", "", api_key({core::ApiKeyScope::Chat}));
  ASSERT_EQ(before.status, 200) << "every key may read the status: " << before.text;
  EXPECT_EQ(before.body["version"], std::string(base::version()));
  EXPECT_EQ(before.body["port"], server_.port);
  EXPECT_EQ(before.body["setup_done"], false);
  EXPECT_EQ(before.body["panic"], false);
  EXPECT_TRUE(before.body["connectors"].is_object()) << before.text;

  // An install from before the set-up mark counts as set up once it has an overlay.
  ASSERT_EQ(call("POST", "/overlays", R"({"name":"Main"})").status, 201);
  const auto after = call("GET", "/status");
  EXPECT_EQ(after.body["setup_done"], true);
  // The schema comes from the OpenAPI document this same server hands out, so a member added to
  // the status without its schema entry can show up here.
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "StatusResponse", after.text));
}

TEST_F(SavedStateRoutesTest, SettingsRulesAndGoalsReadWhatIsSaved) {
  // The goals are written straight into the engine's settings, which lets the test choose ids and
  // raw stored numbers; the rules below go in through their route.
  engine_->settings().update([](engine::SettingsState& s) {
    // Both goals store a target of 5000. The first has a currency, so 5000 cents must read as 50.0
    // and 1250 as 12.5; the second has none and must stay 5000.0. The 99 is its end time, passed
    // on unchanged.
    s.goals = {core::Goal{"g1", "Tips", core::GoalKind::Tips, 5000, 1250, "USD", 1, std::nullopt},
               core::Goal{"g2", "Follows", core::GoalKind::Follows, 5000, 7, std::nullopt, 1, 99}};
  });
  ASSERT_EQ(call("POST", "/alert-rules", rule_text("first", {"follow"})).status, 201);
  ASSERT_EQ(call("POST", "/alert-rules", rule_text("second", {"subscription"})).status, 201);

  const auto goals = call("GET", "/goals");
  ASSERT_EQ(goals.status, 200) << goals.text;
  ASSERT_EQ(goals.body.size(), 2u);
  EXPECT_EQ(goals.body[0]["target"], 50.0) << "a tips goal in dollars, not cents";
  EXPECT_EQ(goals.body[0]["current"], 12.5);
  EXPECT_EQ(goals.body[1]["target"], 5000.0);
  EXPECT_EQ(goals.body[1]["ends_at"], 99);

  const auto rules = call("GET", "/alert-rules");
  ASSERT_EQ(rules.status, 200) << rules.text;
  std::vector<std::string> ids;
  for (const auto& r : rules.body) ids.push_back(r["id"].get<std::string>());
  ASSERT_GE(ids.size(), 2u);
  // The list may hold other rules before these two, so only its last two ids are compared: new
  // rules go at the end, in the order they were posted.
  EXPECT_EQ(std::vector<std::string>(ids.end() - 2, ids.end()), (std::vector<std::string>{"first", "second"}))
      << "in their saved order";

  // A patch with one member must leave the others in place: the read that follows still has the
  // whole set, with the new number in it.
  ASSERT_EQ(call("PUT", "/settings", R"({"keep_chat_days":45})").status, 200);
  const auto settings = call("GET", "/settings");
  ASSERT_EQ(settings.status, 200) << settings.text;
  // This pins the exact number of settings in the answer, so adding or removing a setting means
  // changing the count here too.
  EXPECT_EQ(settings.body.size(), 16u) << settings.text;
  EXPECT_EQ(settings.body["keep_chat_days"], 45);
  EXPECT_TRUE(settings.body.contains("lan_access") && settings.body.contains("api_keys_over_lan"));
}

TEST_F(SavedStateRoutesTest, OverlaysAreListedInTheOrderTheyWereMade) {
  EXPECT_EQ(call("GET", "/overlays").text, "[]");
  // The answers to the three creations are kept as raw text, to be joined into the list expected
  // below.
  std::vector<std::string> made;
  for (const char* name : {"Main", "Chat", "Alerts"}) {
    const auto a = call("POST", "/overlays", fmt::format(R"({{"name":"{}"}})", name));
    ASSERT_EQ(a.status, 201) << a.text;
    made.push_back(a.text);
  }
  const auto listed = call("GET", "/overlays", "", api_key({core::ApiKeyScope::Alerts}));
  ASSERT_EQ(listed.status, 200) << listed.text;
  // Compared as text, not as parsed JSON: member order and spacing must match the creation answers
  // too, with entries parted by a bare comma. A change to the overlay's view has to reach both
  // routes.
  EXPECT_EQ(listed.text, "[" + made[0] + "," + made[1] + "," + made[2] + "]") << "each entry as the overlay's own view";
  // Since the list equals the joined creation answers, this also shows that creating an overlay
  // doesn't answer with a token member.
  EXPECT_EQ(listed.text.find("\"token\""), std::string::npos);
  EXPECT_EQ(call("GET", "/overlays", "", api_key({core::ApiKeyScope::Chat})).status, 403);
}

TEST_F(SavedStateRoutesTest, AccountsShowTheirChannelPagesButNoTokensOrScopes) {
  EXPECT_EQ(call("GET", "/accounts").text, "[]");
  // YouTube is stored first and has the earlier connection time, 5 against 7, so neither storing
  // order nor time could put Twitch first in the answer; only sorting by platform name does.
  ASSERT_TRUE(store::upsert_account(engine_->store(), {"youtube", "UC123", "ada", "Ada", {}, std::nullopt, 5}));
  ASSERT_TRUE(store::upsert_account(engine_->store(),
                                    {"twitch", "42", "ada_tw", "Ada TW", {"chat:read"}, "https://cdn.example/a.png", 7}));
  const auto listed = call("GET", "/accounts");
  ASSERT_EQ(listed.status, 200) << listed.text;
  ASSERT_EQ(listed.body.size(), 2u);
  EXPECT_EQ(listed.body[0]["platform"], "twitch") << "by platform name";
  EXPECT_EQ(listed.body[0]["name"], "Ada TW");
  EXPECT_EQ(listed.body[0]["avatar_url"], "https://cdn.example/a.png");
  EXPECT_EQ(listed.body[0]["connected_at"], 7);
  // No channel page is among the values stored above, so the route has to work the address out
  // from the account.
  EXPECT_FALSE(listed.body[0]["url"].is_null()) << listed.text;
  // The YouTube account was stored with an empty scope list, which must not be reported as missing
  // scopes.
  EXPECT_EQ(listed.body[1]["scopes_ok"], true) << "also with no scopes stored";
  for (const auto& entry : listed.body) {
    EXPECT_FALSE(entry.contains("user_id") || entry.contains("scopes")) << listed.text;
  }
  // Even the Settings scope doesn't open this list, unlike the settings and the backups, which a
  // key with that scope can read.
  const auto by_key = call("GET", "/accounts", "", api_key({core::ApiKeyScope::Settings}));
  EXPECT_EQ(by_key.status, 403) << "accounts stay on the PC: " << by_key.text;
}

TEST_F(SavedStateRoutesTest, LinksAreReadWithoutBeingSavedOrSent) {
  ASSERT_EQ(call("PUT", "/links", R"({"twitch":"ada","custom":[{"label":"Shop","value":"https://shop.example"}]})").status,
            200);
  // The subscription starts after the links are saved, so a frame sent by that save can't be
  // mistaken for one sent by the read.
  auto live = engine_->bus().subscribe_live();
  const auto read = call("GET", "/links", "", api_key({core::ApiKeyScope::Settings}));
  ASSERT_EQ(read.status, 200) << read.text;
  EXPECT_EQ(read.body["twitch"], "ada");
  EXPECT_EQ(read.body["custom"][0]["label"], "Shop");
  EXPECT_TRUE(read.body.contains("resolved")) << read.text;
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "LinksResponse", read.text));
  // Nothing went to the page or the overlays: the next live frame is this one.
  engine_->bus().publish_live(engine::build_event_frame(std::nullopt, "marker", json::Value::object()));
  // The marker gives the wait something to receive, so the test needs no timeout to show silence.
  // Had the read published a frame, it would have come out first and the search for the marker
  // would fail.
  auto next = run(live.recv());
  ASSERT_TRUE(next);
  EXPECT_NE((*next)->find("\"marker\""), std::string::npos) << **next;
  EXPECT_EQ(call("GET", "/links", "", api_key({core::ApiKeyScope::Chat})).status, 403);
}

TEST_F(SavedStateRoutesTest, KeysReadOnlyWhatTheirScopesAllow) {
  const std::string reader = api_key({core::ApiKeyScope::ReadOnly});
  const std::string settings = api_key({core::ApiKeyScope::Settings});
  struct Case {
    std::string method;
    std::string path;
    // A reference, so the key strings must outlive the table; both are locals declared above it.
    const std::string& key;
    int status;
  };
  const Case cases[] = {
      {"GET", "/goals", reader, 200},       {"GET", "/alert-rules", reader, 200}, {"GET", "/settings", reader, 403},
      {"GET", "/settings", settings, 200},  {"GET", "/backups", reader, 403},     {"GET", "/backups", settings, 200},
      {"POST", "/backups", reader, 403},    {"POST", "/session/pair-code", settings, 403},
  };
  for (const auto& c : cases) {
    const auto a = call(c.method, c.path, "", c.key);
    EXPECT_EQ(a.status, c.status) << c.method << " " << c.path << " " << a.text;
    // The error code is checked for refusals alone, as the allowed reads answer with their own
    // documents.
    if (c.status == 403) {
      EXPECT_EQ(code(a), "forbidden") << c.path;
    }
  }
  // The folder is made with the first backup, so its absence shows that the POST was refused
  // before any work was done, and that listing backups doesn't create it.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "backups")) << "the refused backup was not made";
}

TEST_F(SavedStateRoutesTest, BackupsAreListedNewestFirstAndMadeByHand) {
  const auto none = call("GET", "/backups");
  ASSERT_EQ(none.status, 200) << none.text;
  EXPECT_EQ(none.text, "[]") << "no backups folder yet";

  const auto made = call("POST", "/backups");
  ASSERT_EQ(made.status, 201) << made.text;
  // Making a backup answers with the whole list, not just the new entry, which is why the second
  // POST below returns two.
  ASSERT_EQ(made.body.size(), 1u);
  EXPECT_EQ(made.body[0]["reason"], "manual");
  EXPECT_EQ(made.body[0]["version"], std::string(base::version()));
  EXPECT_GT(made.body[0]["bytes"].get<std::uint64_t>(), 0u);
  // A stray file in the folder must not be listed: the next answer has to hold two entries, not
  // three.
  std::ofstream(dir_.path() / "backups" / "notes.txt") << "not a backup";

  const auto two = call("POST", "/backups");
  ASSERT_EQ(two.body.size(), 2u) << two.text;
  // Equal times are allowed, because two backups made in quick succession can carry the same one.
  EXPECT_GE(two.body[0]["created_at"].get<std::int64_t>(), two.body[1]["created_at"].get<std::int64_t>());
  EXPECT_EQ(call("GET", "/backups").text, two.text);
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "BackupList", two.text));
  // A backup from the list can be chosen for the next start.
  EXPECT_EQ(call("POST", "/backups/" + two.body[1]["id"].get<std::string>() + "/restore").status, 200);
}

TEST_F(SavedStateRoutesTest, APairingCodeComesWithTheAddressThatRedeemsIt) {
  // The time is taken before the request and again after it, which brackets the moment of the
  // offer. With a lifetime of 120,000 ms, an offer asked for at 1,000,000 must expire at 1,120,000
  // or slightly later, but no later than the second reading plus the same lifetime.
  const std::int64_t asked = engine_->clock().now_unix_ms();
  const auto offered = call("POST", "/session/pair-code");
  ASSERT_EQ(offered.status, 200) << offered.text;
  const std::string code = offered.body["code"].get<std::string>();
  ASSERT_EQ(code.size(), kPairCodeLength);
  EXPECT_EQ(code.find_first_not_of(kPairCodeAlphabet), std::string::npos) << code;
  const std::int64_t expires = offered.body["expires_at"].get<std::int64_t>();
  EXPECT_GE(expires, asked + 120'000);
  EXPECT_LE(expires, engine_->clock().now_unix_ms() + 120'000);
  // The code stands after the #, in the part of an address that browsers keep to themselves and
  // don't send with the request.
  EXPECT_EQ(offered.body["url"], base_ + "/app/#pair=" + code);
  EXPECT_EQ(offered.body["lan"]["active"], false);
  EXPECT_EQ(offered.body["lan"]["restart_needed"], false);
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "PairCodeResponse", offered.text));

  const auto paired = call("POST", "/session/pair", R"({"code":")" + code + R"("})", "-");
  EXPECT_EQ(paired.status, 200) << "the code is on offer: " << paired.text;

  // LAN access switched on after this server started: a device can't reach it yet.
  ASSERT_EQ(call("PUT", "/settings", R"({"lan_access":true})").status, 200);
  // The same member was false in the first offer; changing the saved setting is enough to turn it
  // true, while the server keeps running as it was started.
  EXPECT_EQ(call("POST", "/session/pair-code").body["lan"]["restart_needed"], true);
}

}  // namespace
}  // namespace corvalith::server
