/*
 * Brings the server up in a fixed order: bind a port, build the state around the port really
 * bound, prepare the engine, build the routes, and only then spawn the task that accepts
 * connections. A failure in binding or in the routes returns an error before that task exists, so
 * no request meets a half-built server. One handler, which owns the router, is shared by the
 * serving task and the remote gateway. The engine's background features start last, after the
 * serving task is spawned.
 */
#include "server/start/local_server.hpp"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#include <fmt/core.h>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/designs/designs.hpp"
#include "server/pages/builtin_designs.hpp"
#include "server/engine_access.hpp"
#include "engine/addresses.hpp"
#include "server/port_memory.hpp"
#include "server/session_tokens.hpp"
#include "server/server_shared.hpp"
#include "server/http/rate_limiter.hpp"
#include "server/obsws/obsws_server.hpp"
#include "engine/engine_tasks.hpp"
#include "show/brb/away_mode.hpp"
#include "show/markers/chapters_task.hpp"
#include "show/sequence/show_timer.hpp"
#include "show/tools/captions_watch.hpp"
#include "show/tools/game_scenes.hpp"
#include "show/tools/studio_tools_owner.hpp"
#include "show/watch/live_watch.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kLog{"corvalith_server"};

// Serving ends only when accepting cannot go on; a stop asked for is no fault.
async::Task<void> log_server_stopped(async::Task<void> serve) {
  // An abort is thrown on, so the spawned task still ends as aborted; other exceptions end here in
  // the log, with nobody awaiting the task to receive them.
  try {
    co_await std::move(serve);
  } catch (const boost::system::system_error& e) {
    if (e.code() == boost::asio::error::operation_aborted) throw;
    base::log_error(kLog, "the local server stopped error={}", e.what());
  } catch (const std::exception& e) {
    base::log_error(kLog, "the local server stopped error={}", e.what());
  }
}

}  // namespace

async::Task<std::expected<RunningServer, ServerStartError>> run_local_server(
    ServerConfig config, engine::EngineRef engine, std::shared_ptr<async::Semaphore> drains,
    ServerStartOptions options) {
  const async::Executor executor = engine->executor();
  BindPort bind = options.bind ? options.bind : BindPort([executor](Ipv4 a, std::uint16_t p) {
    return bind_tcp(executor, a, p);
  });
  BindWait wait = options.wait ? options.wait : BindWait([](std::chrono::milliseconds d) { return async::sleep_for(d); });

  // Without LAN access the listener is reachable from this machine alone.
  const Ipv4 address = config.lan_access ? kAnyAddress : kLoopbackAddress;
  const auto data_folder = engine->addresses().data_folder();
  // With no data folder there is no remembered port, and the search begins at the configured one.
  const auto last = data_folder ? remembered_port(*data_folder) : std::nullopt;
  auto binding = bind_with_retry(bind, wait, address, config.port, last);
  auto bound = co_await std::move(binding);
  if (!bound) co_return std::unexpected(ServerStartError{to_text(bound.error())});
  // Port and address are read now because the listener is moved into the serving task further
  // down.
  auto port = bound->port();
  auto text = bound->address_text();
  if (!port || !text) {
    // If the port was read, the text must be what failed; otherwise the port's error is reported.
    co_return std::unexpected(ServerStartError{(port ? text.error() : port.error()).message()});
  }
  // An empty `last` differs from any port, so a first start writes the file; binding the same port
  // again leaves it untouched.
  if (data_folder && last != *port) remember_port(*data_folder, *port);

  ServerState state;
  state.config = config;
  // The state carries the port really bound, not the one asked for: with 47820 taken it may be
  // 47821.
  state.config.port = *port;
  state.key_limiter = std::make_shared<RateLimiter>(kApiKeyRequestLimit, kRateWindow);
  state.engine = engine;
  state.shared = std::make_shared<ServerShared>(random_hex_token(32));
  state.local_addresses = machine_ip_literals;
  state.builtin_designs = engine->builtin_designs_handle();
  // Closed rules stand in while the tables are built from this state; the rules that come with the
  // tables replace them before the router gets the state.
  state.rules = std::make_shared<const ApiAccessRules>(closed_access_rules());

  set_server_origin(*engine, fmt::format("http://127.0.0.1:{}", *port));
  // The built-in designs must be in place before the active design is loaded below, or one of them
  // could not be found.
  install_builtin_designs(*state.builtin_designs, load_builtin_designs());
  // An active alert design that is a built-in one is found from now on.
  auto designing = engine::load_design(engine);
  co_await std::move(designing);

  auto tables = options.tables(state);
  if (!tables) co_return std::unexpected(ServerStartError{"the server's routes don't fit: " + tables.error().message});
  state.rules = std::make_shared<const ApiAccessRules>(tables->rules);
  auto router = build_app_router(state, std::move(*tables));
  if (!router) co_return std::unexpected(ServerStartError{"the server's routes don't fit: " + router.error().message});

  auto app = std::make_shared<Router>(std::move(*router));
  // The lambda holds the router by shared pointer, so it lives as long as any copy of the handler,
  // the gateway's included.
  auto handler = std::make_shared<const Handler>([app](Request& r) { return app->handle(r); });
  auto serve = serve_connections(std::move(*bound), handler, std::move(drains), options.limits);
  // The caller gets this handle and can stop the serving with it, whereas the show timer's handle
  // goes to the engine.
  async::AbortHandle task = async::spawn_abortable(executor, "local server", log_server_stopped(std::move(serve)));

  base::log_info(kLog, "local server listening addr={}", *text);
  // The show's countdown counts from now on, for as long as the engine runs.
  engine->tasks().keep(async::spawn_abortable(executor, "show timer", show::run_show_timer(engine)));
  show::offer_chapters_task(*engine);
  show::offer_studio_tools(*engine);
  show::start_live_watch(engine);
  show::start_game_scenes(engine);
  show::start_away_mode(engine);
  show::start_captions_watch(engine);
  // The obs-websocket server follows its own settings: off until the user turns it on.
  start_obsws_server(engine);
  // The gateway gets the same handler as the serving task, so remote requests pass through the
  // same router as local ones.
  co_return RunningServer{*text, *port, state.shared, std::move(task), new_remote_gateway(handler, engine, *port)};
}

}  // namespace corvalith::server
