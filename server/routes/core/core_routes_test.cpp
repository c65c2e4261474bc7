// The core routes on the real server at 127.0.0.1, called with curl: each
// route's success and its refusals, with the stored state checked after.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/alerts/choice/variation_choice.hpp"
#include "engine/clock.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/handoffs/audience_features.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/alerts/alert_decisions.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "engine/updates/update_state.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/engine_access.hpp"
#include "server/start/local_server.hpp"
#include "server/testing/node_session.hpp"
#include "server/testing/peers.hpp"
#include "server/testing/schema_check.hpp"
#include "server/start/server_fixture.hpp"
#include "store/backup/backup_list.hpp"
#include "store/tables/access/accounts.hpp"
#include "store/tables/access/api_keys.hpp"
#include "store/tables/alerts/alert_rules.hpp"
#include "store/tables/design/overlays.hpp"
#include "store/tables/events/events.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::server {
namespace {

// A key may send the LAN settings only when they stay as they are. The refused bodies run first,
// then the same key sends the current value together with another setting and gets 200.
TEST_F(CoreRoutesTest, SettingsPatchKeepsLanAccessFromApiKeys) {
  const std::string key = api_key({core::ApiKeyScope::Settings});
  // The stored value is read first so the first case can send its opposite. A fixed true or false
  // could match what is stored, and an unchanged value is accepted from a key.
  const bool lan = engine_->settings().app().lan_access;
  struct Case {
    std::string body;
    bool with_key;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {R"({"lan_access":)" + std::string(lan ? "false" : "true") + "}", true, 403,
       "Local API keys can't change LAN access settings."},
      {R"({"api_keys_over_lan":"x"})", true, 403, "Local API keys can't change LAN access settings."},
      {R"([1,2])", false, 400, "Settings must be an object."},
      {R"({"keep_chat_days":0})", false, 400, "keep_chat_days: keep chat for 1 to 3650 days."},
      {R"({"lan_access":"yes"})", false, 400, "lan_access: must be true or false."},
  };
  // The order of checks shows in the second case: "x" is no boolean, yet a key gets 403 for it and
  // not 400. Without a key, a value of the wrong type gets the 400 that names its field.
  for (const auto& c : cases) {
    const auto a = call("PUT", "/settings", c.body, c.with_key ? key : "");
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    EXPECT_EQ(message(a), c.message) << c.body;
  }
  // A refusal has to leave the engine's live settings alone, so the value is compared with the one
  // read before the loop.
  EXPECT_EQ(engine_->settings().app().lan_access, lan);

  // This body repeats the current LAN value, so the key is allowed to send it. The chat limit
  // beside it is applied, and the field that settings don't have is dropped without an error.
  const auto same = call("PUT", "/settings", R"({"lan_access":)" + std::string(lan ? "true" : "false") +
                                               R"(,"keep_chat_days":12,"unknown":1})", key);
  ASSERT_EQ(same.status, 200) << same.text;
  EXPECT_EQ(same.body["keep_chat_days"], 12);
  EXPECT_FALSE(same.body.contains("unknown"));
  // The reply alone could echo the request, so the engine's own settings are read as well.
  EXPECT_EQ(engine_->settings().app().keep_chat_days, 12u);
}

// Staging a restore means writing the chosen backup's id to a marker file. Each step therefore
// looks at that file as well as the status, because a refusal that still wrote it would change
// what is restored.
TEST_F(CoreRoutesTest, RestoreStagesOnlyTheProgramsOwnBackupsFromThePc) {
  ASSERT_TRUE(engine_->store().backup_database("manual"));
  auto list = store::list_backups(dir_.path());
  ASSERT_TRUE(list && list->size() == 1u);
  const std::string id = list->front().id;
  const auto marker = dir_.path() / store::kRestoreMarkerFile;
  // Reads the whole marker. A missing file gives an empty text, which can't equal the backup's id,
  // so the comparisons below also prove that the file exists.
  auto marker_text = [&] {
    std::ifstream in(marker);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };

  // The encoded slashes keep each bad id within one part of the URL path. "..%2F..%2Fcorvalith"
  // stands for "../../corvalith", which has to be treated as an unknown id and never as a path.
  for (const std::string bad : {"nope", "..%2F..%2Fcorvalith", "%2Fetc%2Fpasswd"}) {
    const auto a = call("POST", "/backups/" + bad + "/restore");
    EXPECT_EQ(a.status, 404) << bad << " " << a.text;
    EXPECT_FALSE(std::filesystem::exists(marker)) << bad;
  }
  // The id is a real one here, so the 403 can only come from the key. This runs before anything is
  // staged; afterwards the missing marker would no longer prove anything.
  const auto by_key = call("POST", "/backups/" + id + "/restore", "", api_key({core::ApiKeyScope::Settings}));
  EXPECT_EQ(by_key.status, 403) << by_key.text;
  EXPECT_FALSE(std::filesystem::exists(marker));

  const auto staged = call("POST", "/backups/" + id + "/restore");
  ASSERT_EQ(staged.status, 200) << staged.text;
  EXPECT_EQ(staged.body["restart_needed"], true);
  EXPECT_EQ(staged.body["message"], "Restart Corvalith to finish restoring.");
  EXPECT_EQ(marker_text(), id);
  EXPECT_EQ(call("POST", "/backups/nope/restore").status, 404);
  EXPECT_EQ(marker_text(), id) << "a refused restore leaves the earlier choice";
}

// A key may edit a rule that holds custom code as long as the code itself comes back unchanged.
// The steps share one rule, made without a key, and change one thing at a time so that each status
// has a single cause.
TEST_F(CoreRoutesTest, AlertRulesKeepCustomCodeFromApiKeys) {
  const std::string rule = rule_text("", {"follow"}, "<b>hi</b>");
  const std::string key = api_key({core::ApiKeyScope::Alerts});
  const auto by_key = call("POST", "/alert-rules", rule, key);
  EXPECT_EQ(by_key.status, 403) << by_key.text;
  EXPECT_EQ(message(by_key), "Custom alert code can only be added or changed on the PC itself.");

  const auto made = call("POST", "/alert-rules", rule);
  ASSERT_EQ(made.status, 201) << made.text;
  // The id is taken from the reply because the edits, the duplicate and the deletes below all
  // address this rule by it.
  const std::string id = made.body["id"].get<std::string>();
  EXPECT_EQ(id.size(), 26u);
  EXPECT_EQ(made.body["platforms"], json::Value::array());
  EXPECT_EQ(made.body["interrupt"], false);

  // The edit starts from the server's own reply, so the variation's html goes back exactly as
  // stored. Only the name differs, which a key may change.
  auto edited = made.body;
  edited["name"] = "Renamed by key";
  EXPECT_EQ(call("PUT", "/alert-rules/" + id, json::value_to_text(edited), key).status, 200)
      << "custom code kept as stored";
  // Now the html differs from the stored text, and the same key with the same request gets 403.
  // The unknown id after it shows that the rule is looked up before its code is compared.
  edited["variations"][0]["html"] = "<i>changed</i>";
  EXPECT_EQ(call("PUT", "/alert-rules/" + id, json::value_to_text(edited), key).status, 403);
  EXPECT_EQ(call("PUT", "/alert-rules/unknown", json::value_to_text(edited), key).status, 404) << "404 before 403";

  // Posting, unlike putting, must not overwrite, so an id that is taken gives 409 even without a
  // key.
  edited["id"] = id;
  const auto dup = call("POST", "/alert-rules", json::value_to_text(edited));
  EXPECT_EQ(dup.status, 409);
  EXPECT_EQ(message(dup), "A rule with that id already exists.");
  // The id is changed to a free one first. Otherwise the 409 for a duplicate could answer before
  // the event kind is looked at.
  edited["id"] = "other";
  edited["kinds"] = json::Value::array({"chat_message"});
  const auto bad_kind = call("POST", "/alert-rules", json::value_to_text(edited));
  EXPECT_EQ(bad_kind.status, 400);
  EXPECT_EQ(message(bad_kind), "'chat_message' isn't an event type that can show an alert");

  // The second delete gets 404, which shows that the first one really removed the rule.
  EXPECT_EQ(call("DELETE", "/alert-rules/" + id).status, 204);
  EXPECT_EQ(call("DELETE", "/alert-rules/" + id).status, 404);
}

// Cloning gives one platform its own rule and takes that platform out of the parent. All refusals
// come before the clone that succeeds, so its result also shows that none of them altered the
// parent.
TEST_F(CoreRoutesTest, AlertRuleCloneSplitsOnePlatformOff) {
  const auto made = call("POST", "/alert-rules", rule_text("follows", {"follow"}));
  ASSERT_EQ(made.status, 201) << made.text;
  const auto youtube = call("POST", "/alert-rules/follows/clone-platform", R"({"platform":"youtube"})");
  EXPECT_EQ(youtube.status, 409);
  EXPECT_EQ(message(youtube), "YouTube doesn't have that kind of alert.");
  // Platform names are matched exactly, so the capital in "Twitch" is refused just like a name
  // that isn't on the list. The doubled braces are how fmt writes a literal brace.
  for (const char* p : {"facebook", "Twitch"}) {
    const auto a = call("POST", "/alert-rules/follows/clone-platform", fmt::format(R"({{"platform":"{}"}})", p));
    EXPECT_EQ(a.status, 400) << p;
    EXPECT_EQ(message(a), fmt::format("\"{}\" isn't an alert platform; use twitch, youtube, kick or tips.", p));
  }
  EXPECT_EQ(call("POST", "/alert-rules/none/clone-platform", R"({"platform":"kick"})").status, 404);
  // The clone can bring its own rule text, which would be another way in for custom code. A key is
  // refused here just as it is when it posts a rule directly.
  const auto by_key = call("POST", "/alert-rules/follows/clone-platform",
                           R"({"platform":"kick","rule":)" + rule_text("k", {"follow"}, "<b>new</b>") + "}",
                           api_key({core::ApiKeyScope::Alerts}));
  EXPECT_EQ(by_key.status, 403) << by_key.text;

  const auto kick = call("POST", "/alert-rules/follows/clone-platform", R"({"platform":"kick"})");
  ASSERT_EQ(kick.status, 201) << kick.text;
  // The parent is narrowed to Twitch: YouTube has no follow alert, as the 409 above says, and Kick
  // now belongs to the clone. The clone's id and name come from the parent's, with "_kick" and
  // "(Kick)" added.
  EXPECT_EQ(kick.body["parent"]["platforms"], json::Value::array({"twitch"}));
  EXPECT_EQ(kick.body["created"]["id"], "follows_kick");
  EXPECT_EQ(kick.body["created"]["name"], "Follows (Kick)");
  EXPECT_TRUE(kick.body["sibling"].is_null());
  EXPECT_EQ(kick.body["updated_overlay_ids"], json::Value::array());
}

TEST_F(CoreRoutesTest, GoalsAnswerTheirViewInDisplayUnits) {
  const auto tips = call("POST", "/goals", R"({"title":"Tips","kind":"tips","target":12.345,"currency":" usd "})");
  ASSERT_EQ(tips.status, 201) << tips.text;
  EXPECT_EQ(tips.body["target"], 12.35);
  EXPECT_EQ(tips.body["currency"], "USD");
  // The raw text is searched because the point is how the number is written, 0.0 and not 0.
  // Comparing parsed numbers would not show that difference.
  EXPECT_NE(tips.text.find("\"current\":0.0"), std::string::npos) << tips.text;
  const std::string tips_id = tips.body["id"].get<std::string>();

  struct Case {
    std::string path;
    std::string body;
    int status;
    std::string message;
  };
  const std::string adjust = "/goals/" + tips_id + "/adjust";
  // Each case breaks one rule. 0.004 USD is 0.4 cents, which leaves nothing to count in whole
  // cents. The two large changes meet different limits, so their messages differ.
  const Case cases[] = {
      {"/goals", R"({"title":"F","kind":"follows","target":2.5})", 400, "The target must be a whole number."},
      {"/goals", R"({"title":"F","kind":"tips","target":0.004,"currency":"USD"})", 400,
       "The target is smaller than the currency's smallest unit."},
      {"/goals", R"({"id":")" + tips_id + R"(","title":"F","kind":"follows","target":5})", 409,
       "A goal with that id already exists."},
      {adjust, R"({"delta":10000000000.01})", 400, "That change is too large."},
      {adjust, R"({"delta":1e14})", 400, "That amount is too large."},
      {adjust, R"({})", 400, ""},
      {"/goals/nope/adjust", R"({"delta":1})", 404, "That goal doesn't exist."},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    // An empty message in a case means that only the status is checked.
    if (!c.message.empty()) {
      EXPECT_EQ(message(a), c.message) << c.body;
    }
  }

  // The goal stood at 0.0, so a result of exactly 2.5 also proves that none of the refused changes
  // above was added.
  const auto moved = call("POST", adjust, R"({"delta":2.5})");
  ASSERT_EQ(moved.status, 200) << moved.text;
  EXPECT_EQ(moved.body["current"], 2.5);
  // The id in the path wins over the one in the body. Replacing a goal sets its title and target
  // but keeps the progress of 2.5 made so far.
  const auto replaced = call("PUT", "/goals/" + tips_id, R"({"id":"ignored","title":"More","kind":"tips","target":20,"currency":"USD"})");
  ASSERT_EQ(replaced.status, 200) << replaced.text;
  EXPECT_EQ(replaced.body["id"], tips_id);
  EXPECT_EQ(replaced.body["current"], 2.5);
  // Progress in money can't be carried over to a count of follows, so the kind is fixed once the
  // goal has moved.
  EXPECT_EQ(call("PUT", "/goals/" + tips_id, R"({"title":"More","kind":"follows","target":5})").status, 409)
      << "a goal with progress keeps its kind";
  EXPECT_EQ(call("PUT", "/goals/nope", R"({"title":"More","kind":"follows","target":5})").status, 404);

  const auto gone = call("DELETE", "/goals/" + tips_id);
  EXPECT_EQ(gone.status, 204);
  EXPECT_TRUE(gone.text.empty());
  EXPECT_EQ(call("DELETE", "/goals/" + tips_id).status, 404);
}

// Keeps the test designs it is given; takes none.
struct TestDesignKeeper final : engine::AudienceFeatures {
  void wake_viewer_poll(engine::EngineRef) override {}
  void clear_chat_highlight(engine::EngineRef) override {}
  void queue_smart_moderation(engine::EngineRef, const core::Event&) override {}
  void offer_smart_reply(engine::EngineRef, const core::Event&) override {}
  engine::ChatVote cast_chat_vote(engine::EngineRef, const core::Event&, const std::string&) override {
    return engine::ChatVote::NotAVote;
  }
  async::Task<void> end_poll(engine::EngineRef, std::string) override { co_return; }
  void publish_poll_widget(engine::EngineRef) override {}
  // Called on the runtime's threads; the test reads after the answer came back over a socket,
  // an order the thread checker can't see, so the list is behind a lock.
  void store_test_design(engine::EngineRef, std::string id, core::Design design) override {
    // Designs are appended in the order they arrive, which lets the test pair the first one with
    // the first event in the queue.
    const std::scoped_lock lock(mutex);
    kept_.emplace_back(std::move(id), std::move(design));
  }
  std::optional<core::Design> take_test_design(engine::EngineRef, const core::Event&) override { return std::nullopt; }
  // Returns a copy made under the lock, so the caller can go through it while another request adds
  // a design.
  std::vector<std::pair<std::string, core::Design>> kept() {
    const std::scoped_lock lock(mutex);
    return kept_;
  }
  std::mutex mutex;
  std::vector<std::pair<std::string, core::Design>> kept_;
};

// The receiver is taken up front and the accepted tests wait in the queue until they are read
// further down. The requests therefore have to stay in the order in which the events are received.
TEST_F(CoreRoutesTest, TestAlertQueuesASampleEventMarkedAsATest) {
  auto receiver = engine_->events().take_receiver();
  ASSERT_TRUE(receiver);
  // Stored as they are, without the checks of a saved design: only their kind matters here.
  for (const auto& [id, kind, content] :
       {std::tuple<const char*, const char*, core::DesignContent>{"look-alert", "alert", core::AlertContent{}},
        {"look-theme", "theme", core::ThemeContent{}}}) {
    core::Design d;
    d.id = id;
    d.name = "Look";
    d.content = content;
    // The row goes in with plain SQL. The kind column and the content in the data column are set
    // separately, so each pair in the list above has to agree.
    auto stored = engine_->store().with_write_transaction([&](store::Connection& c) {
      return store::execute(c, "INSERT INTO designs(id, kind, name, data, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 0, 0)",
                            {d.id, std::string(kind), d.name, json::to_text(d)});
    });
    ASSERT_TRUE(stored);
  }
  struct Case {
    const char* body;
    int status;
    const char* message;
  };
  // Several cases fix the order of the checks. With both an amount and an unknown design, the
  // amount is refused first. The raid amounts lie just outside the range, at 0 and at
  // 1,000,000,001. An unknown field such as "color" is ignored.
  const Case cases[] = {
      {R"({"kind":"paid_message","platform":"twitch"})", 400, "There's no test for \"paid_message\" on that platform."},
      {R"({"kind":"chat_message","platform":"Twitch"})", 400,
       "\"Twitch\" isn't an alert platform; use twitch, youtube, kick or tips."},
      {R"({"kind":"chat_message"})", 400, "There's no test for \"chat_message\" on that platform."},
      {R"({"kind":"follow","amount":5})", 400, "amount: this kind of alert has no amount."},
      {R"({"kind":"raid","amount":1000000001})", 400, "amount: must be a number above 0 and up to 1,000,000,000."},
      {R"({"kind":"raid","amount":0})", 400, "amount: must be a number above 0 and up to 1,000,000,000."},
      {R"({"kind":"follow","kind":"raid"})", 400, nullptr},
      {R"({"kind":"follow","amount":5,"design_id":"nope"})", 400, "amount: this kind of alert has no amount."},
      {R"({"kind":"follow","design_id":"nope"})", 404, "That design doesn't exist."},
      {R"({"kind":"follow","design_id":"look-theme"})", 400, "design_id: test alerts need an alert design."},
      {R"({"kind":"follow","design_id":"look-alert"})", 422, "Test alerts can't preview another design yet."},
      {R"({"kind":"follow","color":"red"})", 202, nullptr},
      {R"({"kind":"tip","platform":"kick","amount":750})", 202, nullptr},
  };
  // A null message leaves the text unchecked, either because the request succeeds or because only
  // the status of the refusal matters here.
  for (const auto& c : cases) {
    const auto a = call("POST", "/test", c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    if (c.message) {
      EXPECT_EQ(message(a), c.message) << c.body;
    }
  }
  // Two cases were answered with 202, and the first two events are exactly those. Had a refused
  // case queued something, it would turn up here in their place.
  auto follow = run(receiver->recv());
  ASSERT_TRUE(follow);
  EXPECT_EQ(follow->origin, core::EventOrigin::Test);
  EXPECT_EQ(follow->platform, core::Platform::Twitch);
  EXPECT_TRUE(std::holds_alternative<core::kind::Follow>(follow->kind));
  // A tip is always put under the Tips platform here, although the request named Kick.
  auto tip = run(receiver->recv());
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->platform, core::Platform::Tips);
  ASSERT_TRUE(std::holds_alternative<core::kind::Tip>(tip->kind));
  const auto& money = std::get<core::kind::Tip>(tip->kind).money;
  // The amount in the request is in whole units of the currency and the event holds the smallest
  // ones, so 750 becomes 75,000.
  EXPECT_EQ(money.minor, 750 * 100) << money.currency;

  // Once something keeps test designs, the test's event carries the id its design is kept under.
  auto keeper = std::make_shared<TestDesignKeeper>();
  // From here on the engine has something that keeps designs, so the request that got 422 in the
  // cases above is now accepted.
  engine_->handoffs().put<engine::AudienceFeatures>(keeper);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(call("POST", "/test", R"({"kind":"follow","design_id":"look-alert"})").status, 202);
  const auto kept = keeper->kept();
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_EQ(kept[0].second.id, "look-alert");
  EXPECT_TRUE(kept[0].first.starts_with("design-test-"));
  // The prefix "design-test-" has 12 characters and the unique part 26, which makes 38.
  EXPECT_EQ(kept[0].first.size(), 38U);
  EXPECT_NE(kept[0].first, kept[1].first) << "each test its own copy";
  auto designed = run(receiver->recv());
  ASSERT_TRUE(designed);
  // The event carries only the id; whoever shows the alert finds the design by it. The second
  // event is then taken off the queue.
  EXPECT_EQ(designed->source_id, kept[0].first);
  (void)run(receiver->recv());

  // Closing comes last because the queue accepts nothing afterwards. The route has to pass on the
  // engine's refusal and not claim that the test was queued.
  engine_->events().close();
  const auto closed = call("POST", "/test", R"({"kind":"follow"})");
  EXPECT_EQ(closed.status, 422);
  EXPECT_EQ(message(closed), "the engine is shutting down");
}

// The queue is filled directly through the engine, with no events or rules involved, so the test
// decides exactly what waits and what plays.
TEST_F(CoreRoutesTest, QueueRemovalTakesOnlyWaitingAlerts) {
  (void)run(engine::change_alert_queue(*engine_, [](core::AlertQueue& q, std::int64_t) {
    // The id "a1" is there twice on purpose. One removal takes both entries and leaves only "a2",
    // and asking again gives 404.
    for (const char* id : {"a1", "a2", "a1"}) {
      core::RenderedAlert alert;
      alert.alert_id = id;
      q.waiting.push_back(core::Waiting{alert, 0, 1});
    }
    core::RenderedAlert playing;
    playing.alert_id = "p";
    q.playing = core::Playing{playing, 1, 1, false};
    return core::QueueEffects{};
  }));
  const auto removed = call("POST", "/queue/a1/remove");
  ASSERT_EQ(removed.status, 200) << removed.text;
  ASSERT_EQ(removed.body["waiting"].size(), 1u);
  EXPECT_EQ(removed.body["waiting"][0]["alert"]["alert_id"], "a2");
  const auto playing = call("POST", "/queue/p/remove");
  EXPECT_EQ(playing.status, 404) << "the alert on screen stays";
  EXPECT_EQ(message(playing), "That waiting alert doesn't exist.");
  EXPECT_EQ(call("POST", "/queue/a1/remove").status, 404);
}

// A code can be typed in any case and with spaces around it, but it works a single time. The token
// it returns is then tried on a route that needs a session.
TEST_F(CoreRoutesTest, PairingTradesACodeOnce) {
  const std::string offered = server_.shared->sessions.new_pair_code(std::chrono::steady_clock::now());
  std::string typed = offered;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto paired = call("POST", "/session/pair", R"({"code":"  )" + typed + R"(  "})", "-");
  ASSERT_EQ(paired.status, 200) << paired.text;
  const auto token = paired.body["token"].get<std::string>();
  EXPECT_EQ(token.size(), 64u);
  EXPECT_TRUE(server_.shared->sessions.valid(token));
  // The second try sends the code exactly as it was offered, so the 401 can only mean that it was
  // used up and not that it was mistyped.
  const auto again = call("POST", "/session/pair", R"({"code":")" + offered + R"("})", "-");
  // The overlay doesn't exist, so 404 is the good outcome: the request got past the sign-in check
  // and as far as the lookup.
  EXPECT_EQ(call("GET", "/overlays/x", "", token).status, 404) << "the new token signs the browser in";
  EXPECT_EQ(again.status, 401);
  EXPECT_EQ(code(again), "bad_code");
  EXPECT_EQ(call("POST", "/session/pair", R"({})").status, 400);
}

// Builds an event ready for the log. The source id is derived from the id, so it differs between
// events. All of them share one time, so their order in the log has to come from the order of
// insertion.
core::Event logged(std::string id, core::EventKind kind) {
  core::Event e;
  e.id = std::move(id);
  e.source_id = "src-" + e.id;
  e.occurred_at = 1000;
  e.received_at = 1000;
  e.kind = std::move(kind);
  return e;
}

// The log is filled in the order f1, c1, g1, f2. With a limit of 2 the first page holds f2 and g1,
// and the page before that holds c1 and f1.
TEST_F(CoreRoutesTest, EventLogPagesReplaysAndExplains) {
  core::kind::Follow follow;
  follow.actor.display_name = "Ada";
  core::kind::ChatMessage chat;
  chat.actor.display_name = "Bo";
  core::kind::Subscription gifted;
  gifted.gifted_by = core::Actor{};
  ASSERT_TRUE(store::insert_event(engine_->store(), logged("f1", follow)));
  ASSERT_TRUE(store::insert_event(engine_->store(), logged("c1", chat)));
  ASSERT_TRUE(store::insert_event(engine_->store(), logged("g1", gifted)));
  ASSERT_TRUE(store::insert_event(engine_->store(), logged("f2", follow)));

  const auto page = call("GET", "/events?limit=2");
  ASSERT_EQ(page.status, 200) << page.text;
  ASSERT_EQ(page.body["events"].size(), 2u);
  EXPECT_EQ(page.body["events"][0]["id"], "f2") << "newest first";
  // The cursor from the first page is handed back unchanged. It is a position in the log, not an
  // event id.
  const auto older = call("GET", "/events?limit=2&before=" + std::to_string(page.body["next_before"].get<std::int64_t>()));
  ASSERT_EQ(older.body["events"].size(), 2u);
  EXPECT_EQ(older.body["events"][1]["id"], "f1");
  // The filter is decoded to " follow ,,": the spaces are trimmed and the empty parts skipped,
  // which leaves one kind. The limit of 0 is raised to 1.
  const auto follows = call("GET", "/events?kinds=%20follow%20,,&limit=0");
  ASSERT_EQ(follows.body["events"].size(), 1u) << "a limit of 0 lists one";
  EXPECT_EQ(call("GET", "/events?kinds=follow").body["events"].size(), 2u);
  // Two follows are fewer than the default page size, so the page isn't full and there is no
  // cursor for another one.
  EXPECT_TRUE(call("GET", "/events?kinds=follow").body["next_before"].is_null());
  // These refusals are compared as whole plain texts, not as the JSON error that other routes
  // answer with. Changing a single word of them breaks this test.
  const std::pair<const char*, const char*> refusals[] = {
      {"limit=-1", "Failed to deserialize query string: limit: invalid digit found in string"},
      {"before=x", "Failed to deserialize query string: before: invalid digit found in string"},
      {"limit=1&limit=2", "Failed to deserialize query string: duplicate field `limit`"},
  };
  for (const auto& [bad, want] : refusals) {
    const auto a = call("GET", std::string("/events?") + bad);
    EXPECT_EQ(a.status, 400) << bad;
    EXPECT_EQ(a.text, want) << bad;
  }
  // Names the route doesn't read are ignored, repeated or not.
  EXPECT_EQ(call("GET", "/events?session=&session=T&x=1&x=2&limit=1").body["events"].size(), 1u);

  auto receiver = engine_->events().take_receiver();
  // One is a chat message and the other a gifted subscription; both are in the log, so they get
  // 400, while an id that isn't there gets 404.
  for (const char* id : {"c1", "g1"}) {
    const auto a = call("POST", std::string("/events/") + id + "/replay");
    EXPECT_EQ(a.status, 400) << id;
    EXPECT_EQ(message(a), "Only events that showed an alert can be replayed.");
  }
  EXPECT_EQ(call("POST", "/events/none/replay").status, 404);
  const auto replayed = call("POST", "/events/f1/replay");
  EXPECT_EQ(replayed.status, 202);
  EXPECT_EQ(replayed.text, R"({"ok":true})");
  EXPECT_TRUE(run(receiver->recv())) << "queued";

  // The event f1 is in the log and was just replayed, yet this gives 404. Decisions are remembered
  // apart from the log, and none has been recorded for it so far.
  const auto unknown = call("GET", "/events/f1/why");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body["error"]["hint"], "Corvalith remembers why for the last 500 events of this session.");
  // The decision is recorded by hand, because no alert rules run on these events in this test.
  engine_->decisions().remember({"f1", {"No rule matches."}, false});
  const auto why = call("GET", "/events/f1/why");
  ASSERT_EQ(why.status, 200);
  EXPECT_EQ(why.body["alerted"], false);
  EXPECT_EQ(why.body["reasons"], json::Value::array({"No rule matches."}));
}

TEST_F(CoreRoutesTest, LinksPatchAnswersTheLinksWithWhatOverlaysShow) {
  // Unknown names are treated differently by depth: "zine" at the top level is stored and
  // returned, while "extra" inside a custom link is dropped.
  const auto first = call("PUT", "/links", R"({"twitch":"ada","custom":[{"label":"Shop","value":"https://shop.example","extra":1}],"zine":"z"})");
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_FALSE(first.body["custom"][0].contains("extra"));
  EXPECT_EQ(first.body["zine"], "z");
  EXPECT_TRUE(first.body.contains("resolved"));
  // The positions are compared in the raw text because the order of fields is what matters, and
  // looking a field up by name would not show it.
  EXPECT_LT(first.text.find("\"zine\""), first.text.find("\"resolved\"")) << "resolved comes last";

  // Entries are counted from 0, so "custom.1" is the second one, the plain string. The first is
  // well formed and isn't blamed.
  const auto bad = call("PUT", "/links", R"({"custom":[{"label":"a","value":"b"},"x"]})");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(message(bad), "custom.1: must be an object.");
  EXPECT_EQ(message(call("PUT", "/links", "[1]")), "Links must be a JSON object.");

  // Text that isn't JSON is written straight to the stored setting. The patch needs the old links
  // to merge into, so it has to report a storage error and not start again from nothing.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "creator_links", "{not json"));
  const auto damaged = call("PUT", "/links", R"({"twitch":"x"})");
  EXPECT_EQ(damaged.status, 500);
  EXPECT_EQ(code(damaged), "storage");
  EXPECT_TRUE(message(damaged).starts_with("Saved ")) << damaged.text;
}

TEST_F(CoreRoutesTest, DisconnectNamesThePlatformInLowerCase) {
  store::ConnectedAccount a;
  a.platform = "twitch";
  a.user_id = "u";
  a.login = "ada";
  a.display_name = "Ada";
  // The account is stored directly, so the delete below has something to remove without a real
  // sign-in.
  ASSERT_TRUE(store::upsert_account(engine_->store(), a));

  const auto capital = call("DELETE", "/accounts/Twitch");
  EXPECT_EQ(capital.status, 400);
  EXPECT_EQ(message(capital), "\"Twitch\" isn't a platform; use twitch, youtube, kick or facebook.");

  const auto gone = call("DELETE", "/accounts/twitch");
  EXPECT_EQ(gone.status, 204) << gone.text;
  EXPECT_TRUE(gone.text.empty());
  // The 204 alone proves little, since a platform that was never connected gets it too. The
  // account list shows that the row is gone.
  EXPECT_TRUE(store::list_accounts(engine_->store())->empty());
  EXPECT_EQ(call("DELETE", "/accounts/facebook").status, 204) << "never connected is fine";
}

// The replies and request bodies that the API document describes, checked
// against its schemas with ajv.
TEST_F(CoreRoutesTest, RepliesMatchTheirSchemas) {
  // Each entry pairs a schema's name with a body. They are gathered first and checked together,
  // and the verdicts come back in the same order, so one index fits both lists.
  std::vector<std::pair<std::string, std::string>> cases;
  // The status is checked too, because a request that unexpectedly succeeded would otherwise be
  // reported as nothing more than a schema mismatch.
  auto refused = [&](const Answer& a) {
    EXPECT_GE(a.status, 400) << a.text;
    cases.push_back({"ApiError", a.text});
  };
  refused(call("POST", "/overlays", R"({"name":"A","width":1})"));
  refused(call("GET", "/overlays/nope"));
  refused(call("POST", "/alert-rules/none/clone-platform", R"({"platform":"kick"})"));
  refused(call("POST", "/test", R"({"kind":"follow","amount":5})"));
  refused(call("POST", "/goals", R"({"title":"F","kind":"follows","target":2.5})"));
  refused(call("PUT", "/settings", "[]"));
  refused(call("POST", "/backups/nope/restore"));
  refused(call("POST", "/session/pair", R"({"code":"WRONG"})"));
  refused(call("PUT", "/links", R"({"twitch":1})"));
  refused(call("POST", "/queue/none/remove"));

  // The code is a fresh one because pairing uses it up. The same text is listed as a request and
  // then really sent, so the reply next to it belongs to it.
  const std::string code = server_.shared->sessions.new_pair_code(std::chrono::steady_clock::now());
  const std::string pair = R"({"code":")" + code + R"("})";
  cases.push_back({"PairRequest", pair});
  cases.push_back({"PairResponse", call("POST", "/session/pair", pair).text});
  const std::string links = R"({"twitch":"ada","custom":[{"label":"Shop","value":"https://shop.example"}]})";
  cases.push_back({"CreatorLinks", links});
  cases.push_back({"LinksResponse", call("PUT", "/links", links).text});
  // From here on the bodies are only compared with their schemas; they are not sent to a route.
  for (const char* body : {R"({"kind":"tip","platform":"kick","amount":750})", R"({"kind":"follow"})"}) {
    cases.push_back({"TestAlertRequest", body});
  }
  cases.push_back({"ClonePlatformRuleRequest", R"({"platform":"youtube","rule":null})"});
  cases.push_back({"SettingsPatch", R"({"keep_chat_days":12,"theme":"dark"})"});

  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, server_.shared->sessions.token()), cases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(verdicts[i], "ok") << cases[i].first << " " << cases[i].second;
  }
}

// The update routes read the engine's update state and wake the desktop's
// update tasks.
TEST_F(CoreRoutesTest, UpdateRoutesRefuseWhatIsInTheWayAndWakeTheUpdater) {
  // The steps build on one another and follow an update from idle through installing to ready, so
  // their order matters.
  auto status = call("GET", "/updates");
  EXPECT_EQ(status.status, 200);
  EXPECT_TRUE(status.body["latest"].is_null());
  EXPECT_EQ(status.body["install"]["phase"], "idle");
  EXPECT_EQ(code(call("POST", "/updates/check")), "no_updater");

  // Installing is allowed first, so that the refusal that follows is about the missing update and
  // nothing else.
  engine_->updates().update([](engine::UpdateState& s) { s.can_install = true; });
  auto none = call("POST", "/updates/install");
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(code(none), "no_update");

  engine::record_update_check(*engine_, engine::AvailableUpdate{"9.0.0", {}, {}, {}});
  auto installing = call("POST", "/updates/install");
  EXPECT_EQ(installing.status, 202) << installing.text;
  EXPECT_EQ(installing.text, R"({"installing":"9.0.0"})");
  // Nothing in the test finishes the install that was just accepted, so a second request finds it
  // still under way.
  auto busy = call("POST", "/updates/install");
  EXPECT_EQ(busy.status, 409);
  EXPECT_EQ(code(busy), "update_busy");

  // An accepted install isn't enough for a restart. The update has to be marked as ready first,
  // which the next line does in the updater's place.
  EXPECT_EQ(code(call("POST", "/updates/restart")), "not_ready");
  engine::mark_update_ready(*engine_, "9.0.0");
  auto restarting = call("POST", "/updates/restart");
  EXPECT_EQ(restarting.status, 202);
  EXPECT_EQ(restarting.text, R"({"restarting":"9.0.0"})");

  // A check asked for is answered once the updater says it finished.
  auto updater = [](engine::EngineRef engine) -> async::Task<void> {
    // Plays the updater's part: it waits until the route asks for a check and then reports that
    // nothing new was found. The engine is a parameter and not a capture, so the coroutine holds
    // it itself while it is suspended.
    co_await engine->updates().check_requested.wait();
    engine::record_update_check(*engine, std::nullopt);
  };
  // The task has to be started before the request, because the call returns only after the check
  // has been answered and nothing else here would answer it.
  async::spawn(runtime_.executor(), "updater", updater(engine_));
  auto checked = call("POST", "/updates/check");
  EXPECT_EQ(checked.status, 200);
  EXPECT_TRUE(checked.body["checked_at"].is_number()) << checked.text;
  EXPECT_EQ(checked.body["latest"], "9.0.0");  // a ready update keeps its offer
}

}  // namespace
}  // namespace corvalith::server
