// Tests only: the local server running on a port of the system's pick over a
// test engine, stopped at the test's end.
#pragma once

#include <memory>
#include <string>

#include "base/async/semaphore.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/start/local_server.hpp"

namespace corvalith::server::testing {

class ServerTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ServerConfig config;
    config.port = 0;  // tests run side by side
    auto started = run(run_local_server(config, engine_, drains_, server_options()));
    ASSERT_TRUE(started) << started.error().message;
    server_ = std::move(*started);
    base_ = "http://127.0.0.1:" + std::to_string(server_.port);
  }
  // As at a quit: the engine's shut-down ends the sockets' feeds, which would
  // otherwise keep the engine, parked on its buses, past the runtime.
  void TearDown() override {
    server_.serve_task.abort();
    engine::engine_shutdown(*engine_);
    EngineTest::TearDown();
  }
  // What a fixture's server starts with; the default tables unless it says otherwise.
  virtual ServerStartOptions server_options() { return {}; }

  std::string session() const { return server_.shared->sessions.token(); }

  std::shared_ptr<async::Semaphore> drains_ = std::make_shared<async::Semaphore>(kLingeringDrains);
  RunningServer server_;
  std::string base_;
};

}  // namespace corvalith::server::testing
