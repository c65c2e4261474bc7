// The overlay pages in headless Chromium against the program's engine (its
// event pipeline and alert dispatcher running) and the real server: the
// browser checks of testing/overlay/overlay_pages.js, one browser with its
// pages side by side. Test-only routes let the checks push an event into the
// intake, send a frame to every overlay and read the alert queue.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/start/start.hpp"
#include "server/http/json_body.hpp"
#include "server/start/local_server.hpp"
#include "server/routes/api_routes.hpp"
#include "server/testing/peers.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/tables/design/media.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::server {
namespace {

// Adds three test routes to the server's normal tables; SetUp passes this function in as the table
// builder. Each handler captures its own copy of the engine reference, because the state parameter
// can't be relied on once this function has returned.
std::expected<ApiTables, RouteError> with_test_routes(const ServerState& state) {
  auto t = api_tables(state);
  if (!t) return t;
  auto intake = [engine = state.engine](Request& r) -> async::Task<Response> {
    auto read = read_json_body<core::Event>(r);
    auto event = co_await std::move(read);
    if (!event) co_return api_error_response(std::move(event.error()));
    auto push = engine::push_engine_event(*engine, std::move(*event));
    auto pushed = co_await std::move(push);
    co_return Response::empty(pushed ? 204 : 500);
  };
  auto queue = [engine = state.engine](Request&) -> async::Task<Response> {
    auto locking = engine->alerts().lock();
    auto locked = co_await std::move(locking);
    // The queue is turned into text while the lock is held. The answer then needs only that text,
    // so the lock can be let go before it is built.
    const std::string text = json::value_to_text(json::to_value(locked.queue()));
    locked.unlock();
    co_return Response::text(200, "application/json", text);
  };
  // A frame as a publisher would send it, to one overlay or to all, under the next number.
  auto frame = [engine = state.engine](Request& r) -> async::Task<Response> {
    auto read = read_json_body<json::Value>(r);
    auto body = co_await std::move(read);
    if (!body) co_return api_error_response(std::move(body.error()));
    // Taken once and used both inside the frame and beside it, so the two numbers agree.
    const std::uint64_t seq = engine->bus().take_seq();
    // Goes to all overlays unless the body has a string "overlay" member; a value such as 7 is
    // ignored and the frame still goes to all.
    engine::OverlayTarget target = engine::overlay_target::All{};
    if (body->contains("overlay") && (*body)["overlay"].is_string()) {
      target = engine::overlay_target::Overlay{(*body)["overlay"].get<std::string>()};
    }
    engine->bus().send_overlay({std::move(target),
                                engine::build_event_frame(seq, (*body)["type"].get<std::string>(), (*body)["data"]), seq});
    co_return Response::empty(204);
  };
  if (auto s = t->sockets.route("POST", "/test/intake", intake); !s) return std::unexpected(s.error());
  if (auto s = t->sockets.route("POST", "/test/overlay-frame", frame); !s) return std::unexpected(s.error());
  if (auto s = t->sockets.route("GET", "/test/queue", queue); !s) return std::unexpected(s.error());
  return t;
}

// Runs a real engine in a temporary folder, with secrets held in memory, and a real server on top
// of it. The order of the members matters: they are destroyed in reverse, so the server goes
// before the engine, the engine before the runtime, and the folder last.
class OverlayPages : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = async::block_on(runtime_.executor(), engine::engine_start(engine::EnvConfig{}, dir_.path(),
                                                                             std::make_shared<store::MemorySecrets>()));
    ASSERT_TRUE(started && *started);
    engine_ = std::move(**started);
    ServerConfig config;
    // Port 0 lets the system pick a free port, so runs side by side don't collide; the test reads
    // the real number from server_.port.
    config.port = 0;
    ServerStartOptions options;
    options.tables = with_test_routes;
    auto running = async::block_on(runtime_.executor(), run_local_server(config, engine_, drains_, options));
    ASSERT_TRUE(running && *running);
    server_ = std::move(**running);
  }
  // The serving task is aborted before the engine shuts down. GoogleTest calls this even after a
  // failed assertion in SetUp, so the engine may not be there yet.
  void TearDown() override {
    server_.serve_task.abort();
    if (engine_) engine::engine_shutdown(*engine_);
  }

  store::testing::TempFolder dir_;
  async::Runtime runtime_{async::RuntimeOptions{.workers = 2, .blocking_threads = 2}};
  engine::EngineRef engine_;
  std::shared_ptr<async::Semaphore> drains_ = std::make_shared<async::Semaphore>(kLingeringDrains);
  RunningServer server_;
};

TEST_F(OverlayPages, ChromiumDrawsAlertsWidgetsAndTheSandbox) {
  // A machine without the Node modules or the browser fails here; the test isn't skipped.
  const std::string modules = testing::node_modules();
  ASSERT_FALSE(modules.empty());
  const std::string browser = testing::chromium();
  ASSERT_FALSE(browser.empty());
  std::ifstream png(testing::node_script("overlay/target.png"), std::ios::binary);
  // The empty braces make the end-of-stream iterator, so the whole file is read.
  const std::vector<std::uint8_t> picture{std::istreambuf_iterator<char>(png), {}};
  auto stored = store::store_media_file(engine_->store(), "target.png", picture, false);
  ASSERT_TRUE(stored);

  json::Value o = json::Value::object();
  o["base"] = "http://127.0.0.1:" + std::to_string(server_.port);
  o["session"] = server_.shared->sessions.token();
  o["picture"] = stored->id;
  // The shell's answer ends in a newline, which would otherwise become part of the browser's path.
  std::string where = testing::run_command("command -v " + browser).output;
  while (!where.empty() && where.back() == '\n') where.pop_back();
  o["chromium"] = where;
  o["out"] = std::getenv("CORVALITH_SHOTS") ? std::getenv("CORVALITH_SHOTS") : dir_.path().string();
  // Chromium refuses to start as root with its own sandbox on, so the script is told when that is
  // the case.
  o["noSandbox"] = ::geteuid() == 0;
  std::string quoted;
  // The JSON is passed as one single-quoted shell argument. Each quote inside it closes the
  // string, adds an escaped quote and opens it again: it's becomes it'\''s.
  for (char c : json::value_to_text(o)) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  const auto r = testing::run_command("NODE_PATH='" + modules + "' node '" + testing::node_script("overlay/overlay_pages.js") +
                                      "' '" + quoted + "'");
  std::cout << r.output;
  std::smatch m;
  // A script that dies early prints no summary and fails here. The checks after it also refuse a
  // run with no passed checks and a bad exit status that follows a good summary.
  ASSERT_TRUE(std::regex_search(r.output, m, std::regex("(\\d+) passed, (\\d+) failed"))) << r.output;
  EXPECT_EQ(m[2], "0") << r.output;
  EXPECT_GT(std::stoi(m[1]), 0) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
}  // namespace corvalith::server
