// Bringing the local server up, once per process: bind (the port bound last,
// 47820, the next ports, then one the system picks; the port is remembered in
// the data folder), the per-run token, the server's state,
// the engine told its origin, the built-in designs installed, the application
// router built and the serving task spawned.
//
//   auto drains = std::make_shared<async::Semaphore>(kLingeringDrains);
//   auto running = co_await run_local_server(config, engine, drains);
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "base/async/runtime.hpp"
#include "base/async/semaphore.hpp"
#include "server/start/api_tables.hpp"
#include "server/routes/app_router.hpp"
#include "server/start/bind.hpp"
#include "server/http/serve.hpp"
#include "server/access/remote_gateway.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

struct RunningServer {
  std::string address;  // "127.0.0.1:47820", as the system reports it
  std::uint16_t port = 0;
  std::shared_ptr<ServerShared> shared;
  async::AbortHandle serve_task;
  // For the remote tunnel: runs a paired device's requests through this server.
  std::shared_ptr<RemoteGateway> remote_gateway;
};

struct ServerStartError {
  std::string message;
};
inline const std::string& to_text(const ServerStartError& e) { return e.message; }

// How the start binds and what it serves: the real ones by default; tests
// put in their own binder, waits and limits.
struct ServerStartOptions {
  BindPort bind;  // none: the system's
  BindWait wait;  // none: a timer
  ApiTablesBuilder tables = api_tables;
  ServeLimits limits;
};

async::Task<std::expected<RunningServer, ServerStartError>> run_local_server(
    ServerConfig config, engine::EngineRef engine, std::shared_ptr<async::Semaphore> drains,
    ServerStartOptions options = {});

}  // namespace corvalith::server
