// A platform's events, from its fake through the engine's real intake and
// alert queue to an overlay page's socket: the program started as it starts,
// its saved Twitch sign-in restored against the fake, an overlay and a follow
// alert made over the API, and a follow notification sent on EventSub.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/time.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "server/local_server.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/node_session.hpp"
#include "server/testing/peers.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/tables/access/accounts.hpp"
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
        cv_.wait_for(lock, std::chrono::seconds(20), [this] { return send_follow_ || done_; });
        if (send_follow_) {
          ws.send_text(R"({"metadata":{"message_id":"n-1","message_type":"notification","subscription_type":"channel.follow"},)"
                       R"("payload":{"event":{"user_id":"77","user_login":"ann","user_name":"Ann"}}})");
        }
        cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; });
      };
      return up;
    });
    {
      auto db = store::migrate_database(dir_.path());
      ASSERT_TRUE(db);
      ASSERT_TRUE(store::upsert_account(*db, {"twitch", "100", "streamer", "Streamer", {}, std::nullopt, 1}));
    }
    auto secrets = std::make_shared<store::MemorySecrets>();
    ASSERT_TRUE(secrets->set(store::kTwitchTokensEntry,
                             store::tokens_to_json({"access-1", "refresh-1", base::now_unix_ms() + 3'600'000, {}})));
    engine::EnvConfig env;
    env.twitch_client_id = "client-id";
    const auto endpoints = twitch_.endpoints();
    env.twitch = {endpoints.oauth_base, endpoints.helix_base, endpoints.eventsub_url, endpoints.ingest_base};
    env.ca_bundle = twitch_.authority().bundle();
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

  twitch::testing::FakeTwitch twitch_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool send_follow_ = false;
  bool done_ = false;
  store::testing::TempFolder dir_;
  async::Runtime runtime_{async::RuntimeOptions{.workers = 2, .blocking_threads = 4}};
  engine::EngineRef engine_;
  std::shared_ptr<async::Semaphore> drains_ = std::make_shared<async::Semaphore>(kLingeringDrains);
  RunningServer server_;
};

TEST_F(PlatformEventsTest, ATwitchFollowReachesTheOverlaySocketAsAnAlert) {
  const std::string modules = testing::node_modules();
  ASSERT_FALSE(modules.empty());
  const auto overlay = call("POST", "/overlays", R"({"name":"Main"})");
  ASSERT_EQ(overlay.status, 201) << overlay.text;
  const auto rule = call("POST", "/alert-rules", rule_text("follows", {"follow"}));
  ASSERT_EQ(rule.status, 201) << rule.text;
  // The session is up once Twitch has all its subscriptions.
  ASSERT_TRUE(twitch_.server().wait_for_requests(1 + twitch::eventsub_topics().size(), std::chrono::seconds(10)));

  const auto url = overlay.body["url"].get<std::string>();
  json::Value o = json::Value::object();
  o["url"] = "ws://127.0.0.1:" + std::to_string(server_.port) + url.substr(url.find("/o/")) + "ws";
  o["quietMs"] = 8000;
  o["maxMs"] = 15000;
  testing::NodeSession socket(modules, o);
  ASSERT_TRUE(socket.until("ready"));
  {
    std::lock_guard lock(mutex_);
    send_follow_ = true;
  }
  cv_.notify_all();
  bool alerted = false;
  for (std::string line = socket.line(); !line.empty() && !alerted; line = socket.line()) {
    alerted = line.find(R"("type":"alert")") != std::string::npos && line.find("Ann") != std::string::npos;
  }
  EXPECT_TRUE(alerted) << json::value_to_text(json::Value(socket.lines()));
}

}  // namespace
}  // namespace corvalith::server
