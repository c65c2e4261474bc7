// The API route table, API keys, the live and overlay sockets and the remote
// gateway on the real server at 127.0.0.1, with curl and Node's ws as peers.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "base/time.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/routes/api_keys.hpp"
#include "server/engine_access.hpp"
#include "server/start/local_server.hpp"
#include "server/testing/node_session.hpp"
#include "server/testing/peers.hpp"
#include "server/start/server_fixture.hpp"
#include "store/tables/access/api_keys.hpp"
#include "store/tables/design/media.hpp"
#include "store/tables/design/overlays.hpp"
#include "server/server_shared.hpp"

namespace corvalith::server {
namespace {

using namespace std::chrono_literals;
using testing::NodeSession;
using testing::run_command;

std::vector<std::string> messages(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    if (l.starts_with("msg ")) out.push_back(l.substr(4));
  }
  return out;
}

std::string frame_type(const std::string& text) {
  auto v = json::parse_value(text);
  return v && v->is_object() && v->contains("type") ? (*v)["type"].get<std::string>() : std::string();
}

class ServerSocketsTest : public testing::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    port_ = std::to_string(server_.port);
    modules_ = testing::node_modules();
  }

  // The playing alert as the queue holds it, read under the queue's lock.
  std::optional<core::Playing> playing_alert() {
    auto locking = engine_->alerts().lock();
    auto locked = run(std::move(locking));
    return locked.queue().playing;
  }

  std::string session() const { return server_.shared->sessions.token(); }
  std::string curl(const std::string& args) { return run_command("curl -s -S --max-time 5 " + args).output; }
  // A WebSocket upgrade by curl, for the refusals: status and body.
  std::string curl_upgrade(const std::string& path, const std::string& extra = "") {
    return curl("-o - -w ' %{http_code}' -H 'Connection: Upgrade' -H 'Upgrade: websocket' -H "
                "'Sec-WebSocket-Version: 13' -H 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==' " + extra + " '" +
                base_ + path + "'");
  }
  json::Value ws_options(const std::string& path) {
    json::Value o = json::Value::object();
    o["url"] = "ws://127.0.0.1:" + port_ + path;
    o["quietMs"] = 400;
    return o;
  }

  // A key made in the store, with its text.
  std::pair<std::string, std::string> make_key(std::vector<core::ApiKeyScope> scopes,
                                               std::optional<std::int64_t> expires_at = std::nullopt) {
    static unsigned n = 0;
    const std::string serial = fmt::format("{:08x}", n++);
    std::string text = "qx_key_" + std::string(56, 'a') + serial;
    auto rec = store::create_api_key(engine_->store(), "k" + std::to_string(n), "k", "qx_key_aaaaaaaa...",
                                     api_key_digest(text), scopes, expires_at);
    EXPECT_TRUE(rec);
    return {rec ? rec->id : "", text};
  }

  void publish_event(std::string_view kind) {
    json::Value data = json::Value::object();
    data["kind"]["type"] = kind;
    const std::uint64_t seq = engine_->bus().take_seq();
    engine_->bus().push_live_frame(seq, engine::build_event_frame(seq, "event", data));
  }

  std::string port_;
  std::string modules_;
};

TEST_F(ServerSocketsTest, LiveSocketReplaysTheRingAfterAReconnect) {
  ASSERT_FALSE(modules_.empty());
  for (int k = 0; k < 3; ++k) publish_event("follow");  // numbers 1 to 3
  auto open = [&](const std::string& query) {
    NodeSession s(modules_, ws_options("/api/v1/live?session=" + session() + query));
    return messages(s.rest());
  };
  const auto replay = open("&since=1");
  ASSERT_EQ(replay.size(), 4u) << ::testing::PrintToString(replay);
  EXPECT_EQ(replay[0], R"({"data":{"seq":1},"type":"hello","v":1})");
  EXPECT_EQ(replay[1], R"({"data":{"muted":false,"paused":false,"playing":null,"waiting":[]},"type":"queue","v":1})")
      << "the alert queue as it stands, right after hello";
  EXPECT_NE(replay[2].find("\"seq\":2"), std::string::npos);
  EXPECT_NE(replay[3].find("\"seq\":3"), std::string::npos);

  const auto opening = [](std::string hello) { return std::vector<std::string>{std::move(hello), "queue"}; };
  const auto types = [&](std::vector<std::string> got) {
    if (got.size() > 1) got[1] = frame_type(got[1]);
    return got;
  };
  EXPECT_EQ(types(open("&since=3")), opening(R"({"data":{"seq":3},"type":"hello","v":1})"));
  EXPECT_EQ(types(open("&since=abc")), opening(R"({"data":{"seq":3},"type":"hello","v":1})"))
      << "no replay point: the counter";
  auto ahead = opening(R"({"data":{"seq":9},"type":"hello","v":1})");
  ahead.push_back(R"({"data":{"missed":0},"type":"resync","v":1})");
  EXPECT_EQ(types(open("&since=9")), ahead);

  for (int k = 0; k < 600; ++k) publish_event("follow");
  const auto full = open("&since=2");
  ASSERT_EQ(full.size(), 3u + engine::kReplayRingSize);
  EXPECT_EQ(full[2], R"({"data":{"missed":0},"type":"resync","v":1})") << "frames after 2 left the ring";
  EXPECT_NE(full[3].find("\"seq\":104"), std::string::npos) << "the oldest frame the ring holds";
}

TEST_F(ServerSocketsTest, ASlowLiveClientIsToldHowManyFramesItMissed) {
  ASSERT_FALSE(modules_.empty());
  json::Value o = ws_options("/api/v1/live?session=" + session());
  o["pauseMs"] = 1500;
  NodeSession s(modules_, o);
  ASSERT_TRUE(s.until("ready"));
  constexpr std::size_t kFrames = 1500;
  // One frame sent again and again: the sending must outpace the paused
  // client also in a slow (sanitizer) build.
  const auto frame =
      std::make_shared<const std::string>(R"({"data":")" + std::string(64 * 1024, 'x') + R"(","type":"big","v":1})");
  for (std::size_t k = 0; k < kFrames; ++k) engine_->bus().publish_live(frame);
  std::uint64_t received = 0;
  std::uint64_t missed = 0;
  const auto lines = s.rest();
  for (const auto& l : lines) {
    if (l.starts_with("big ")) ++received;
    if (l.starts_with("msg ") && frame_type(l.substr(4)) == "resync") {
      missed += (*json::parse_value(l.substr(4)))["data"]["missed"].get<std::uint64_t>();
    }
  }
  EXPECT_GT(missed, 0u) << "the client fell behind the bus; it ended with " << lines.back();
  EXPECT_EQ(received + missed, kFrames) << "every frame arrived or was counted as missed";
}

TEST_F(ServerSocketsTest, AQueueFrameWithANewerOneWaitingBehindItIsNotSent) {
  ASSERT_FALSE(modules_.empty());
  json::Value o = ws_options("/api/v1/live?session=" + session());
  o["pauseMs"] = 1500;
  NodeSession s(modules_, o);
  ASSERT_TRUE(s.until("ready"));
  // Large queue frames fill the paused client's socket, so later ones wait
  // on the bus behind each other; every other frame still goes out.
  constexpr int kEach = 120;
  // The last queue frame is longer than the others, to be told apart.
  auto queue_frame = [](int k) {
    const std::string pad(64 * 1024 + (k == kEach - 1 ? 7 : 0), 'x');
    return fmt::format(R"({{"data":{{"n":{},"pad":"{}"}},"type":"queue","v":1}})", k, pad);
  };
  for (int k = 0; k < kEach; ++k) {
    engine_->bus().publish_live(std::make_shared<const std::string>(queue_frame(k)));
    engine_->bus().publish_live(
        std::make_shared<const std::string>(fmt::format(R"({{"data":{{"n":{}}},"type":"tick","v":1}})", k)));
  }
  int queues = 0;
  std::vector<int> ticks;
  std::string last_queue;
  for (const auto& l : s.rest()) {
    if (l.starts_with("big ") && l.ends_with(" queue")) {
      ++queues;
      last_queue = l;
    }
    if (l.starts_with("msg ") && frame_type(l.substr(4)) == "tick") {
      ticks.push_back((*json::parse_value(l.substr(4)))["data"]["n"].get<int>());
    }
    if (l.starts_with("msg ") && frame_type(l.substr(4)) == "resync") ADD_FAILURE() << "nothing was lost: " << l;
  }
  ASSERT_EQ(ticks.size(), static_cast<std::size_t>(kEach)) << "every other frame arrived";
  for (int k = 0; k < kEach; ++k) EXPECT_EQ(ticks[static_cast<std::size_t>(k)], k) << "in order";
  EXPECT_EQ(last_queue, fmt::format("big {} queue", queue_frame(kEach - 1).size())) << "the newest queue goes out";
  EXPECT_LT(queues, kEach) << "queue frames with a newer one waiting were left out";
}

TEST_F(ServerSocketsTest, ApiKeySessionsGetTheirScopesFramesAndEndWhenRevoked) {
  ASSERT_FALSE(modules_.empty());
  auto [id, key] = make_key({core::ApiKeyScope::Chat});
  auto [other_id, other_key] = make_key({core::ApiKeyScope::Alerts});
  json::Value o = ws_options("/api/v1/live?key=wrong");
  o["quietMs"] = 4000;
  o["headers"]["Authorization"] = "Bearer " + key;  // the header wins over the query
  NodeSession s(modules_, o);
  ASSERT_TRUE(s.until("ready"));
  publish_event("follow");
  publish_event("chat_message");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' -X DELETE -H 'Authorization: Bearer " + session() + "' " + base_ +
                 "/api/v1/api-keys/" + other_id),
            "204");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' -X DELETE -H 'Authorization: Bearer " + session() + "' " + base_ +
                 "/api/v1/api-keys/" + id),
            "204");
  const auto lines = s.rest();
  const auto got = messages(lines);
  ASSERT_EQ(got.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(frame_type(got[0]), "hello");
  EXPECT_NE(got[1].find("chat_message"), std::string::npos) << "the follow is not the chat scope's";
  EXPECT_EQ(lines.back(), "close 4401 key revoked") << "another key's revoke left it open";

  auto audit = store::list_api_key_audit(engine_->store(), 10);
  ASSERT_TRUE(audit && !audit->empty());
  EXPECT_EQ(audit->back().path, "/live");
  EXPECT_EQ(audit->back().status, 101);
}

TEST_F(ServerSocketsTest, LiveSocketRefusalsOverCurl) {
  auto [settings_id, settings_key] = make_key({core::ApiKeyScope::Settings});
  auto [chat_id, chat_key] = make_key({core::ApiKeyScope::Chat});
  const std::string not_signed_in =
      R"({"error":{"code":"unauthorized","hint":"Open the dashboard from the Corvalith app, or pair this browser again.","message":"This dashboard isn't signed in to the app."}} 401)";
  struct Case {
    std::string path;
    std::string extra;
    std::string answer;
  };
  const Case cases[] = {
      {"/api/v1/live", "", not_signed_in},
      {"/api/v1/live?session=nope", "", not_signed_in},
      {"/api/v1/live", "-H 'Authorization: bearer " + session() + "'", not_signed_in},
      {"/api/v1/live?key=qx_key_%61" + std::string(63, 'a'), "",
       R"({"error":{"code":"unauthorized","hint":null,"message":"Invalid, revoked, or expired API key."}} 401)"},
      {"/api/v1/live", "-H 'Authorization: Bearer " + settings_key + "'",
       R"({"error":{"code":"forbidden","hint":null,"message":"This API key doesn't have permission for GET /live."}} 403)"},
      {"/api/v1/live", "-H 'Authorization: Bearer " + chat_key + "' -H 'Origin: http://127.0.0.1:" + port_ + "'",
       R"({"error":{"code":"forbidden","hint":null,"message":"API keys only work from this computer, and not from a web page."}} 403)"},
      {"/o/nope/ws", "-H 'Origin: http://evil.example'",
       R"({"error":{"code":"forbidden","hint":null,"message":"Requests from other websites aren't allowed."}} 403)"},
  };
  for (const auto& c : cases) EXPECT_EQ(curl_upgrade(c.path, c.extra), c.answer) << c.path << " " << c.extra;
  EXPECT_EQ(curl("-o /dev/null -w '%{http_code}' '" + base_ + "/api/v1/live?session=" + session() + "'"), "400")
      << "not an upgrade";
}

TEST_F(ServerSocketsTest, ALongMessageEndsTheSession) {
  ASSERT_FALSE(modules_.empty());
  json::Value o = ws_options("/api/v1/live?session=" + session());
  o["send"] = json::Value::array({std::string(20'000, 'a')});
  NodeSession s(modules_, o);
  const auto lines = s.rest();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("close ")) << ::testing::PrintToString(lines);
}

TEST_F(ServerSocketsTest, OverlaySocketSnapshotFramesAndAcknowledgements) {
  ASSERT_FALSE(modules_.empty());
  EXPECT_EQ(messages(NodeSession(modules_, ws_options("/o/nope/ws")).rest()), std::vector<std::string>{});
  EXPECT_EQ(NodeSession(modules_, ws_options("/o/nope/ws")).rest().back(), "close 4404 overlay not found");

  auto overlay = store::create_overlay(engine_->store(), "Main", core::OverlayPreset::AlertsOnly);
  ASSERT_TRUE(overlay);
  core::RenderedAlert alert;
  alert.alert_id = "a1";
  alert.duration_ms = 4000;
  (void)run(engine::change_alert_queue(*engine_, [&](core::AlertQueue& q, std::int64_t) {
    q.playing = core::Playing{alert, 1, 1, false};
    return core::QueueEffects{};
  }));
  (void)engine_->bus().take_seq();

  json::Value o = ws_options("/o/" + overlay->token + "/ws");
  o["quietMs"] = 4000;
  o["send"] = json::Value::array({R"({"type":"ack","data":{"alert_id":"A1","phase":"started"}})",
                                  R"({"type":"ack","data":{"alert_id":"a1","phase":"started"}})",
                                  R"({"type":"hello","data":{"since_seq":12}})"});
  NodeSession s(modules_, o);
  ASSERT_TRUE(s.until("ready"));
  const auto start = base::now_unix_ms();
  engine_->bus().send_overlay(engine::build_overlay_frame(engine::overlay_target::ChatWidgets{}, 7, "chat", json::Value::object()));
  engine_->bus().send_overlay(engine::build_overlay_frame(engine::overlay_target::AlertWidgets{}, 8, "goal", json::Value::object()));
  std::optional<core::Playing> playing;
  for (int k = 0; k < 50; ++k) {
    playing = playing_alert();
    if (playing && playing->acknowledged) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(playing && playing->acknowledged) << "the start report reached the queue";
  EXPECT_GE(playing->deadline, start + 4000 + 5000 - 1000);

  ASSERT_TRUE(store::delete_overlay_row(engine_->store(), overlay->id));
  engine_->bus().send_overlay(engine::build_overlay_frame(engine::overlay_target::Overlay{overlay->id}, 9, "x", json::Value::object()));
  const auto lines = s.rest();
  const auto got = messages(lines);
  ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(frame_type(got[0]), "snapshot");
  EXPECT_NE(got[0].find("\"seq\":1,"), std::string::npos) << got[0];
  EXPECT_EQ(got[1], R"({"data":{},"seq":8,"type":"goal","v":1})") << "not the chat widgets' frame";
  EXPECT_EQ(got[2], R"({"data":{},"seq":0,"type":"revoked","v":1})");
  EXPECT_EQ(lines.back(), "close 4404 revoked");
}

TEST_F(ServerSocketsTest, OverlayTestSessionShowsNoAudienceAndIgnoresAcks) {
  ASSERT_FALSE(modules_.empty());
  auto overlay = store::create_overlay(engine_->store(), "Main", core::OverlayPreset::Starter);
  ASSERT_TRUE(overlay);
  core::RenderedAlert alert;
  alert.alert_id = "a1";
  (void)run(engine::change_alert_queue(*engine_, [&](core::AlertQueue& q, std::int64_t) {
    q.playing = core::Playing{alert, 1, 1, false};
    return core::QueueEffects{};
  }));
  json::Value o = ws_options("/o/" + overlay->token + "/ws?test");
  o["send"] = json::Value::array({R"({"type":"ack","data":{"alert_id":"a1","phase":"finished"}})"});
  o["quietMs"] = 800;
  NodeSession s(modules_, o);
  ASSERT_TRUE(s.until("ready"));
  engine_->bus().send_overlay(engine::build_overlay_frame(engine::overlay_target::All{}, 5, "state", json::parse_value(R"({"viewers":3})").value()));
  engine_->bus().send_overlay(engine::build_overlay_frame(engine::overlay_target::All{}, 6, "state", json::parse_value(R"({"links":null})").value()));
  const auto got = messages(s.rest());
  ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
  auto snapshot = json::parse_value(got[0]);
  ASSERT_TRUE(snapshot);
  // The audience topics are blanked; the others stay as built.
  const json::Value& state = (*snapshot)["data"]["state"];
  for (const auto& [topic, blank] : {std::pair{"chat", "[]"}, {"chat_highlight", "null"}, {"credits", "null"},
                                     {"events", "[]"}, {"labels", "{}"}}) {
    EXPECT_EQ(json::value_to_text(state[topic]), blank) << topic;
  }
  EXPECT_TRUE(state.contains("goals"));
  // The first sample event comes at once; the links frame is the one frame for
  // all overlays that a test session passes on.
  const bool event_first = frame_type(got[1]) == "event";
  const std::string& event = event_first ? got[1] : got[2];
  EXPECT_EQ(frame_type(event), "event");
  EXPECT_NE(event.find("follow"), std::string::npos) << event;
  EXPECT_EQ(event_first ? got[2] : got[1], R"({"data":{"links":null},"seq":6,"type":"state","v":1})");
  EXPECT_TRUE(playing_alert()) << "a test overlay's ack changes nothing";
}

TEST_F(ServerSocketsTest, ApiKeysOverCurl) {
  const std::string auth = "-H 'Authorization: Bearer " + session() + "' -H 'Content-Type: application/json' ";
  const std::string created =
      curl(auth + "--data '{\"name\":\"  Deck  \",\"scopes\":[\"chat\",\"read_only\",\"chat\"]}' " + base_ + "/api/v1/api-keys");
  auto v = json::parse_value(created);
  ASSERT_TRUE(v) << created;
  const std::string token = (*v)["token"].get<std::string>();
  EXPECT_EQ(token.size(), 71u);
  EXPECT_TRUE(token.starts_with("qx_key_"));
  EXPECT_EQ((*v)["key"]["prefix"], token.substr(0, 15) + "...");
  EXPECT_EQ((*v)["key"]["name"], "Deck");
  EXPECT_EQ(json::value_to_text((*v)["key"]["scopes"]), R"(["read_only","chat"])");

  const std::string now = std::to_string(base::now_unix_ms());
  struct Case {
    std::string body;
    std::string answer;
  };
  const Case cases[] = {
      {R"({"name":")" + std::string(61, 'n') + R"(","scopes":["chat"]})",
       R"({"error":{"code":"invalid","hint":null,"message":"API key name must be 60 characters or fewer."}} 400)"},
      {R"({"name":"a\tb","scopes":["chat"]})",
       R"({"error":{"code":"invalid","hint":null,"message":"API key name cannot contain control characters."}} 400)"},
      {R"({"name":"x","scopes":[]})",
       R"({"error":{"code":"invalid","hint":null,"message":"Pick at least one scope for the API key."}} 400)"},
      {R"({"name":"x","scopes":["chat"],"expires_at":)" + now + "}",
       R"({"error":{"code":"invalid","hint":null,"message":"Expiry time must be in the future."}} 400)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(curl("-w ' %{http_code}' " + auth + "--data '" + c.body + "' " + base_ + "/api/v1/api-keys"), c.answer)
        << c.body;
  }

  // With the key itself: key management is outside every key's scopes.
  EXPECT_EQ(curl("-w ' %{http_code}' -H 'Authorization: Bearer " + token + "' " + base_ + "/api/v1/api-keys"),
            R"({"error":{"code":"forbidden","hint":null,"message":"This API key does not have permission for GET /api-keys."}} 403)");

  const std::string id = (*v)["key"]["id"].get<std::string>();
  const std::string del = "-o /dev/null -w '%{http_code}' -X DELETE " + auth + base_ + "/api/v1/api-keys/";
  EXPECT_EQ(curl(del + id), "204");
  EXPECT_EQ(curl(del + id), "204") << "a second revoke succeeds";
  const std::string gone =
      R"({"error":{"code":"not_found","hint":"Reload the page; it may have been deleted.","message":"That API key doesn't exist."}} 404)";
  EXPECT_EQ(curl("-w ' %{http_code}' -X DELETE " + auth + base_ + "/api/v1/api-keys/%20%20"), gone);
  EXPECT_EQ(curl("-w ' %{http_code}' -X DELETE " + auth + base_ + "/api/v1/api-keys/nope"), gone);

  const std::string list = curl(auth + base_ + "/api/v1/api-keys");
  auto listed = json::parse_value(list);
  ASSERT_TRUE(listed) << list;
  ASSERT_EQ((*listed)["keys"].size(), 1u);
  EXPECT_FALSE((*listed)["keys"][0]["revoked_at"].is_null()) << "revoked keys are listed";
  EXPECT_EQ((*listed)["audit"].size(), 1u) << "the key's one refused request";

  for (int k = 0; k < 32; ++k) make_key({core::ApiKeyScope::Chat}, base::now_unix_ms() - 1);
  EXPECT_EQ(curl("-w ' %{http_code}' " + auth + "--data '{\"name\":\"x\",\"scopes\":[\"chat\"]}' " + base_ + "/api/v1/api-keys"),
            R"({"error":{"code":"conflict","hint":null,"message":"You can have at most 32 active API keys. Revoke an unused key first."}} 409)")
      << "expired keys count until revoked";
}

TEST_F(ServerSocketsTest, RemoteGatewayHoldsDevicesToTheirRoles) {
  auto call = [&](std::string role, std::string method, std::string path, HeaderPairs headers = {},
                  std::string body = {}) {
    RemoteCall c{std::move(method), std::move(path), std::move(headers), std::move(body), "phone", std::move(role)};
    return run(server_.remote_gateway->call(std::move(c)));
  };
  const std::string owner_no = R"({"error":{"code":"not_allowed_for_role","hint":"Accounts, secrets, Pro, export and import stay on the PC itself.","message":"That only works on the streaming PC."}})";
  struct Case {
    std::string role;
    std::string method;
    std::string path;
    unsigned status;
    std::string body;
  };
  const Case cases[] = {
      {"Owner", "GET", "/app/", 403, R"({"error":{"code":"not_allowed_for_role","hint":null,"message":"Unknown device role."}})"},
      {"", "GET", "/api/v1/status", 403, R"({"error":{"code":"not_allowed_for_role","hint":null,"message":"Unknown device role."}})"},
      {"owner", "GE T", "/api/v1/status", 403, owner_no},
      {"owner", "GET", "/api/v1status", 403, owner_no},
      {"owner", "GET", "/api/v1", 403, owner_no},
      {"owner", "GET", "/api/v1/", 403, owner_no},
      {"owner", "GET", "/api", 404, R"({"error":{"code":"no_route","hint":null,"message":"There's no such API route."}})"},
      {"owner", "GET", "/api/v1/../api/v1/api-keys", 403, owner_no},
      {"owner", "GET", "/api/v1/api-keys", 403, owner_no},
      {"owner", "GET", "/api/v1//api-keys", 403, owner_no},
      {"owner", "GET", "/api/v1/api-keys%2F", 403, owner_no},
      {"owner", "GET", "/api/v1/API-KEYS", 404, R"({"error":{"code":"no_route","hint":null,"message":"There's no such API route."}})"},
      {"owner", "GET", "/api/v1/live", 403, owner_no},
      {"mod", "GET", "/api/v1/events", 403, R"({"error":{"code":"not_allowed_for_role","hint":"Accounts, secrets, Pro, export and import stay on the PC itself.","message":"Mods can't do that from here."}})"},
      {"owner", "PUT", "/api/v1/settings?x=1", 403,
       R"({"error":{"code":"not_allowed_for_role","hint":"Everything else in Settings works from here.","message":"LAN access can only change on the PC itself."}})"},
  };
  for (const auto& c : cases) {
    const std::string body = c.method == "PUT" ? R"({"lan_access":true})" : "";
    RemoteReply r = call(c.role, c.method, c.path, {}, body);
    EXPECT_EQ(r.status, c.status) << c.role << " " << c.method << " " << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
  RemoteReply crash = call("owner", "PUT", "/api/v1/settings", {}, R"({"crash_reports":"always"})");
  EXPECT_EQ(crash.body, R"({"error":{"code":"not_allowed_for_role","hint":"Everything else in Settings works from here.","message":"Automatic crash reports can only be turned on on the PC itself."}})");
  RemoteReply code = call("owner", "POST", "/api/v1/alert-rules", {}, R"({"variations":[{"html":"<b>x</b>"}]})");
  EXPECT_EQ(code.status, 403u);
  EXPECT_NE(code.body.find("Custom alert code can only be added or changed on the PC itself."), std::string::npos);

  // A media file through the gateway: its range is held to 4 MiB, and a whole
  // file above 8 MiB is too big to relay.
  std::string content(9 * 1024 * 1024, 'x');
  content.replace(0, 8, "\x89PNG\r\n\x1a\n");
  auto stored = store::store_media_file(engine_->store(), "big.png",
                                        {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, false);
  ASSERT_TRUE(stored);
  RemoteReply part = call("owner", "GET", "/api/v1/media/" + stored->id,
                          {{"Range", "bytes=0-"}, {"Authorization", "Bearer nope"}, {"ACCEPT", "*/*"}});
  EXPECT_EQ(part.status, 206u) << part.body.substr(0, 200);
  EXPECT_EQ(part.body.size(), 4'194'304u);
  RemoteReply whole = call("owner", "GET", "/api/v1/media/" + stored->id);
  EXPECT_EQ(whole.status, 413u);
  EXPECT_EQ(whole.body, R"({"error":{"code":"too_large","hint":null,"message":"That's too big to open through Corvalith's servers (8 MB at most)."}})");
}

}  // namespace
}  // namespace corvalith::server
