// The platforms' events, from their fakes through the engine's real intake and
// alert queue to an overlay page's socket: the program started as it starts,
// its saved Twitch, Kick and Facebook sign-ins restored against the fakes, an
// overlay and a follow alert made over the API; a follow notification on
// EventSub, a relayed Kick follow and a Facebook comment on the live video.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/time.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "server/start/local_server.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/node_session.hpp"
#include "server/testing/peers.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/tables/access/accounts.hpp"
#include "engine/accounts/kick_facebook_accounts.hpp"
#include "facebook/graph.hpp"
#include "store/testing/temp_folder.hpp"
#include "twitch/eventsub_session.hpp"
#include "twitch/testing/fake_twitch.hpp"

namespace corvalith::server {
namespace {

using connector::testing::FakeReply;
using connector::testing::FakeRequest;
using connector::testing::FakeWebSocket;

class PlatformEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twitch_.on("POST /helix/eventsub/subscriptions", [](const FakeRequest&) { return FakeReply::json(202, "{}"); });
    twitch_.on("GET /ws", [this](const FakeRequest&) {
      FakeReply up;
      up.websocket = [this](FakeWebSocket& ws) {
        ws.send_text(R"({"metadata":{"message_type":"session_welcome"},"payload":{"session":{"id":"s","keepalive_timeout_seconds":30}}})");
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(60), [this] { return send_follow_ || done_; });
        if (send_follow_) {
          ws.send_text(R"({"metadata":{"message_id":"n-1","message_type":"notification","subscription_type":"channel.follow"},)"
                       R"("payload":{"event":{"user_id":"77","user_login":"ann","user_name":"Ann"}}})");
        }
        cv_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; });
      };
      return up;
    });
    twitch_.on("GET /v21.0/page1/live_videos", [](const FakeRequest&) { return FakeReply::json(200, R"({"data":[{"id":"v1"}]})"); });
    twitch_.on("GET /v21.0/v1/comments", [this](const FakeRequest&) {
      std::lock_guard lock(mutex_);
      if (!send_comment_) return FakeReply::json(200, R"({"data":[]})");
      return FakeReply::json(200, R"({"data":[{"id":"c1","message":"hello from facebook","from":{"id":"9","name":"Bea"}}]})");
    });
    {
      auto db = store::migrate_database(dir_.path());
      ASSERT_TRUE(db);
      ASSERT_TRUE(store::upsert_account(*db, {"twitch", "100", "streamer", "Streamer", {}, std::nullopt, 1}));
      ASSERT_TRUE(store::upsert_account(*db, {"kick", "200", "streamer", "Streamer", {}, std::nullopt, 1}));
    }
    auto secrets = std::make_shared<store::MemorySecrets>();
    ASSERT_TRUE(secrets->set(store::kTwitchTokensEntry,
                             store::tokens_to_json({"access-1", "refresh-1", base::now_unix_ms() + 3'600'000, {}})));
    ASSERT_TRUE(secrets->set(store::kKickTokensEntry,
                             store::kick_tokens_to_json({"kick-access", "kick-refresh", base::now_unix_ms() + 3'600'000})));
    ASSERT_TRUE(secrets->set(store::kFacebookPageEntry, json::to_text(facebook::Page{"page1", "Page", "page-token", std::nullopt})));
    engine::EnvConfig env;
    env.twitch_client_id = "client-id";
    const auto endpoints = twitch_.endpoints();
    env.twitch = {endpoints.oauth_base, endpoints.helix_base, endpoints.eventsub_url, endpoints.ingest_base};
    env.ca_bundle = twitch_.authority().bundle();
    env.facebook_graph = endpoints.oauth_base + "/v21.0";
    env.kick_api = endpoints.oauth_base;
    auto started = async::block_on(runtime_.executor(), engine::engine_start(env, dir_.path(), secrets));
    ASSERT_TRUE(started && *started);
    engine_ = std::move(**started);
    ServerConfig config;
    config.port = 0;
    auto running = async::block_on(runtime_.executor(), run_local_server(config, engine_, drains_, {}));
    ASSERT_TRUE(running && *running);
    server_ = std::move(**running);
  }
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    server_.serve_task.abort();
    if (engine_) engine::engine_shutdown(*engine_);
    twitch_.server().stop();
  }

  Answer call(const std::string& method, const std::string& path, const std::string& body) {
    std::string cmd = "curl -s -S --max-time 5 -o - -w '\\n%{http_code}' -X " + method + " -H " +
                      shell_quoted("Authorization: Bearer " + server_.shared->sessions.token()) +
                      " -H 'Content-Type: application/json' --data-binary " + shell_quoted(body) + " " +
                      shell_quoted("http://127.0.0.1:" + std::to_string(server_.port) + "/api/v1" + path);
    const auto out = testing::run_command(cmd).output;
    Answer a;
    const auto nl = out.rfind('\n');
    if (nl == std::string::npos) return a;
    a.status = std::atoi(out.c_str() + nl + 1);
    a.text = out.substr(0, nl);
    if (auto v = json::parse_value(a.text)) a.body = std::move(*v);
    return a;
  }

  void runtime_run(async::Task<void> task) {
    if (auto error = async::block_on(runtime_.executor(), std::move(task))) ADD_FAILURE() << error->message;
  }

  twitch::testing::FakeTwitch twitch_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool send_follow_ = false;
  bool send_comment_ = false;
  bool done_ = false;
  store::testing::TempFolder dir_;
  async::Runtime runtime_{async::RuntimeOptions{.workers = 2, .blocking_threads = 4}};
  engine::EngineRef engine_;
  std::shared_ptr<async::Semaphore> drains_ = std::make_shared<async::Semaphore>(kLingeringDrains);
  RunningServer server_;
};

TEST_F(PlatformEventsTest, TwitchKickAndFacebookEventsReachTheOverlaySocket) {
  const std::string modules = testing::node_modules();
  ASSERT_FALSE(modules.empty());
  const auto overlay = call("POST", "/overlays", R"({"name":"Main"})");
  ASSERT_EQ(overlay.status, 201) << overlay.text;
  const auto rule = call("POST", "/alert-rules", rule_text("follows", {"follow"}));
  ASSERT_EQ(rule.status, 201) << rule.text;
  // The session is up once Twitch has all its subscriptions.
  ASSERT_TRUE(twitch_.server().wait_for_requests(1 + twitch::eventsub_topics().size(), std::chrono::seconds(60)));

  const auto url = overlay.body["url"].get<std::string>();
  json::Value o = json::Value::object();
  o["url"] = "ws://127.0.0.1:" + std::to_string(server_.port) + url.substr(url.find("/o/")) + "ws";
  // Bounds for a busy machine; the session ends with the test.
  o["quietMs"] = 60000;
  o["maxMs"] = 120000;
  testing::NodeSession socket(modules, o);
  ASSERT_TRUE(socket.until("ready"));
  {
    std::lock_guard lock(mutex_);
    send_follow_ = true;
  }
  cv_.notify_all();
  auto seen = [&](std::string_view a, std::string_view b) {
    for (std::string line = socket.line(); !line.empty(); line = socket.line()) {
      if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(seen(R"("type":"alert")", "Ann")) << "the Twitch follow";
  // A Kick follow as the relay hands it over.
  json::Value item = json::Value::object();
  item["type"] = "channel.followed";
  item["message_id"] = "k-1";
  item["body"] = json::Value{{"follower", json::Value{{"user_id", 5}, {"username", "Kim"}}}};
  runtime_run(engine::handle_kick_event_item(engine_, item));
  // The overlay lists the follow at once; its alert waits behind the first one.
  EXPECT_TRUE(seen("Kim", "follow")) << "the Kick follow";
  {
    std::lock_guard lock(mutex_);
    send_comment_ = true;
  }
  EXPECT_TRUE(seen("hello from facebook", "Bea")) << "the Facebook comment: " << json::value_to_text(json::Value(socket.lines()));
}

}  // namespace
}  // namespace corvalith::server
