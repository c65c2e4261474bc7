// YouTube's live chat, from its fake through the engine's real intake to an
// overlay page's socket: the program started as it starts, its saved YouTube
// sign-in restored against a fake Data API (its row refreshed with the
// channel's handle) and a fake live-chat service over
// gRPC; a chat line and a super chat streamed once the page is listening,
// the super chat shown with its built-in alert.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/time.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/start/local_server.hpp"
#include "server/testing/node_session.hpp"
#include "server/testing/peers.hpp"
#include "store/db/migrate.hpp"
#include "store/secrets/saved_sign_in.hpp"
#include "store/tables/access/accounts.hpp"
#include "store/testing/temp_folder.hpp"
#include "youtube/testing/fake_youtube.hpp"

namespace corvalith::server {
namespace {

using youtube::testing::answer_bytes;
using youtube::testing::FakeReply;
using youtube::testing::FakeRequest;
namespace pb = youtube::testing::pb;

// Starts the engine and server in SetUp against one fake, with the chat answer scripted but held
// back, so the test can open its socket before a message exists. The flags under mutex_ release
// that answer: send_chat_ from the test, done_ from TearDown.
class YoutubeEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler looks at the path alone, so method, query and token don't matter here; a path it
    // doesn't know gets a 404.
    fake_.on_api([](const FakeRequest& r) {
      if (r.path() == "/youtube/v3/channels") {
        // The handle has a space on both sides on purpose: the test waits for "@me", so the spaces
        // must be gone by the time the account is listed.
        return FakeReply::json(200, R"({"items":[{"id":"UC-me","snippet":{"title":"My Channel","customUrl":" @me ",
            "thumbnails":{"default":{"url":"https://yt.example/me.jpg"}}}}]})");
      }
      if (r.path() == "/youtube/v3/liveBroadcasts") {
        return FakeReply::json(200, R"({"items":[{"id":"b-1","snippet":{"liveChatId":"chat-1"}}]})");
      }
      return FakeReply::json(404, "{}");
    });
    // Both messages travel in one response, the chat line first. The test reads them in that
    // order.
    pb::LiveChatMessageListResponse chat;
    auto* line = chat.add_items();
    *line = youtube::testing::text_message("m-1", "hello from youtube", youtube::testing::rfc3339(base::now_unix_ms()));
    auto* paid = chat.add_items();
    paid->set_id("m-2");
    paid->mutable_snippet()->set_type(15);
    paid->mutable_snippet()->set_published_at(youtube::testing::rfc3339(base::now_unix_ms()));
    // Micros are millionths of the currency unit: 5'000'000 / 1'000'000 = 5, which with USD gives
    // the "$5" the alert text is checked for.
    paid->mutable_snippet()->mutable_super_chat_details()->set_amount_micros(5'000'000);
    paid->mutable_snippet()->mutable_super_chat_details()->set_currency("USD");
    paid->mutable_snippet()->mutable_super_chat_details()->set_user_comment("thanks a lot");
    paid->mutable_author_details()->set_display_name("Yuki");
    paid->mutable_author_details()->set_channel_id("UC-yuki");
    // Held until the page listens, then open until the test ends.
    fake_.chat.script({{.messages = {answer_bytes(chat)}, .hold_open = true, .before = [this] {
                          std::unique_lock lock(mutex_);
                          // Either flag ends the wait, and so does the 60 second limit, after
                          // which the chat is sent anyway. The lambda runs outside the test's own
                          // flow, so it reads the flags only under the lock.
                          cv_.wait_for(lock, std::chrono::seconds(60), [this] { return send_chat_ || done_; });
                        }}});
    {
      // The inner block closes this database handle before the engine is started on the same
      // folder.
      auto db = store::migrate_database(dir_.path());
      ASSERT_TRUE(db);
      // The id equals the one in the fake's channel answer, while the name "Me" differs from "My
      // Channel", so a refreshed row can be told from the saved one.
      ASSERT_TRUE(store::upsert_account(*db, {"youtube", "UC-me", "", "Me", {}, std::nullopt, 1}));
    }
    auto secrets = std::make_shared<store::MemorySecrets>();
    // The time is 3'600'000 ms, one hour, ahead, so access-1 is still current when the chat call
    // is checked for it.
    ASSERT_TRUE(secrets->set(store::kYoutubeTokensEntry,
                             json::to_text(youtube::YoutubeTokens{"access-1", "refresh-1", base::now_unix_ms() + 3'600'000})));
    engine::EnvConfig env;
    env.youtube_client_id = "client-id";
    env.youtube_client_secret = "client-secret";
    const auto api = fake_.api();
    // Sign-in, token, REST and gRPC addresses all come from the fake, and the CA bundle below is
    // that of the fake's own authority.
    env.google = {api->endpoints().auth_url, api->endpoints().token_url, api->endpoints().api_base,
                  api->endpoints().grpc_url};
    env.ca_bundle = fake_.authority().bundle();
    auto started = async::block_on(runtime_.executor(), engine::engine_start(env, dir_.path(), secrets));
    // The result is wrapped twice, once by block_on and once by the start itself. Both layers are
    // tested before the double dereference below.
    ASSERT_TRUE(started && *started);
    engine_ = std::move(**started);
    ServerConfig config;
    // Port 0 lets the system pick a free port; the real number is read back from server_.port when
    // addresses are built.
    config.port = 0;
    auto running = async::block_on(runtime_.executor(), run_local_server(config, engine_, drains_, {}));
    ASSERT_TRUE(running && *running);
    server_ = std::move(**running);
  }
  void TearDown() override {
    {
      // Set under the lock so that a waiter can't check the flags, miss the change and then sleep
      // through the notify.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    server_.serve_task.abort();
    // GoogleTest runs TearDown even when an assertion ended SetUp early, and then there may be no
    // engine. The fake chat is stopped after the engine that calls it.
    if (engine_) engine::engine_shutdown(*engine_);
    fake_.chat.stop();
  }

  // Sends one request with curl as the signed-in session and splits the output into status and
  // body.
  Answer call(const std::string& method, const std::string& path, const std::string& body) {
    // curl itself turns the backslash and n into a line break, so the status follows the body on a
    // line of its own: {"a":1} with status 201 comes out as {"a":1}, a line break, 201.
    std::string cmd = "curl -s -S --max-time 5 -o - -w '\\n%{http_code}' -X " + method + " -H " +
                      shell_quoted("Authorization: Bearer " + server_.shared->sessions.token()) +
                      " -H 'Content-Type: application/json' --data-binary " + shell_quoted(body) + " " +
                      shell_quoted("http://127.0.0.1:" + std::to_string(server_.port) + "/api/v1" + path);
    const auto out = testing::run_command(cmd).output;
    Answer a;
    // Searched from the end, since the body may hold line breaks too.
    const auto nl = out.rfind('\n');
    if (nl == std::string::npos) return a;
    a.status = std::atoi(out.c_str() + nl + 1);
    a.text = out.substr(0, nl);
    // A body that isn't JSON leaves a.body as it was; the raw text stays in a.text for failure
    // messages.
    if (auto v = json::parse_value(a.text)) a.body = std::move(*v);
    return a;
  }

  // Members are destroyed in reverse order, so server, engine and runtime go before the folder,
  // the lock and the fake declared above them.
  youtube::testing::FakeYoutube fake_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool send_chat_ = false;
  bool done_ = false;
  store::testing::TempFolder dir_;
  async::Runtime runtime_{async::RuntimeOptions{.workers = 2, .blocking_threads = 4}};
  engine::EngineRef engine_;
  std::shared_ptr<async::Semaphore> drains_ = std::make_shared<async::Semaphore>(kLingeringDrains);
  RunningServer server_;
};

TEST_F(YoutubeEventsTest, AChatLineAndASuperChatReachTheOverlaySocket) {
  const std::string modules = testing::node_modules();
  ASSERT_FALSE(modules.empty());
  const auto overlay = call("POST", "/overlays", R"({"name":"Main"})");
  ASSERT_EQ(overlay.status, 201) << overlay.text;
  // Saved without a handle: the start-up refresh reads the channel.
  bool refreshed = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!refreshed && std::chrono::steady_clock::now() < give_up) {
    const auto accounts = call("GET", "/accounts", "");
    // Handle and title must both be there, as the saved row has neither.
    refreshed = accounts.text.find(R"("login":"@me")") != std::string::npos &&
                accounts.text.find("My Channel") != std::string::npos;
    if (!refreshed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(refreshed) << call("GET", "/accounts", "").text;
  // The watcher follows the chat once the call has come.
  ASSERT_TRUE(fake_.chat.wait_for_calls(1, std::chrono::seconds(60)));
  // Index 0 exists because the wait above is an ASSERT.
  EXPECT_EQ(fake_.chat.calls()[0].authorization, "Bearer access-1");

  const auto url = overlay.body["url"].get<std::string>();
  json::Value o = json::Value::object();
  // Keeps the part from "/o/" on and adds "ws" with no slash between: an address ending in /o/abc/
  // becomes /o/abc/ws.
  o["url"] = "ws://127.0.0.1:" + std::to_string(server_.port) + url.substr(url.find("/o/")) + "ws";
  // Bounds for a busy machine; the session ends with the test.
  o["quietMs"] = 60000;
  o["maxMs"] = 120000;
  testing::NodeSession socket(modules, o);
  ASSERT_TRUE(socket.until("ready"));
  {
    std::lock_guard lock(mutex_);
    // Only now may the fake answer: the page is ready, so both messages have to arrive as live
    // frames.
    send_chat_ = true;
  }
  cv_.notify_all();
  // Reads on until one line holds both texts; an empty line means no more will come. Lines passed
  // over are used up, so what the later loop needs must come after the chat line.
  auto seen = [&](std::string_view a, std::string_view b) {
    for (std::string line = socket.line(); !line.empty(); line = socket.line()) {
      if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(seen("hello from youtube", "Viewer m-1")) << "the chat line";
  // The super chat's event and its alert may come in either order.
  bool paid = false;
  bool alert = false;
  for (std::string line = socket.line(); !line.empty(); line = socket.line()) {
    // Each flag stays set once its line was seen, so the order of the two doesn't matter.
    paid = paid || (line.find(R"("type":"paid_message")") != std::string::npos && line.find("thanks a lot") != std::string::npos);
    alert = alert || (line.find(R"("type":"alert")") != std::string::npos && line.find("Yuki sent $5!") != std::string::npos);
    if (paid && alert) break;
  }
  EXPECT_TRUE(paid) << "the super chat: " << json::value_to_text(json::Value(socket.lines()));
  EXPECT_TRUE(alert) << "its alert: " << json::value_to_text(json::Value(socket.lines()));
}

}  // namespace
}  // namespace corvalith::server
