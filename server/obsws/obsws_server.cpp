/*
 * Keeps one obs-websocket listener running and turns the connections it accepts into session
 * tasks. A restart pass raises the generation, ends the old listener and spawns a new one, which
 * loads the settings, binds the port and accepts until its stop signal. Passes, listener and
 * sessions meet in the engine's hub, which holds the status, the generation, the listener's
 * handle, the wrong-password table and the connection slots. A pass must see the old listener
 * finished before it spawns the next, because both may want the same port.
 */
#include "server/obsws/obsws_server.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/remote_control/obsws_settings_ops.hpp"
#include "server/obsws/obsws_event_task.hpp"
#include "server/obsws/obsws_session.hpp"
#include "server/obsws/obsws_socket.hpp"

namespace corvalith::server {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Accept errors come back as a value instead of an exception, so the accept loop can pause and go
// on.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr auto kListenerGrace = 2s;
constexpr auto kAcceptPause = 100ms;
constexpr auto kListenerPoll = 20ms;
constexpr int kListenerPolls = 50;
constexpr base::LogTarget kLog{"corvalith_engine::obsws"};

// A year stands for "no limit". `until_finished` adds it to the current time, which the largest
// possible duration would overflow.
constexpr auto kNoLimit = std::chrono::hours(24 * 365);
constexpr auto kFinishPoll = 5ms;

// Returns both when the task has ended and when the time is up, so the caller has to ask
// `is_finished` again.
async::Task<void> until_finished(async::AbortHandle task, std::chrono::steady_clock::duration limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!task.is_finished() && std::chrono::steady_clock::now() < end) co_await async::sleep_for(kFinishPoll);
}

// The program starts child processes (FFmpeg, helpers); a socket they
// inherited would keep the port taken after the server let it go.
void keep_from_children(int fd) { (void)::fcntl(fd, F_SETFD, FD_CLOEXEC); }

// Ends when the stop signal is set or its sender is gone.
async::Task<void> stop_signalled(async::WatchReceiver<bool>& stop) {
  for (;;) {
    if (stop.get()) co_return;
    auto changed = co_await stop.changed();
    if (!changed) co_return;
  }
}

}  // namespace

void start_obsws_server(engine::EngineRef engine) {
  async::spawn(engine->executor(), "obs-websocket restart", obsws_supervisor(engine));
  engine->obsws().ensure_event_task([&] {
    return async::spawn_abortable(engine->executor(), "obs-websocket events", obsws_event_task(engine));
  });
}

async::Task<void> obsws_supervisor(engine::EngineRef engine) {
  auto& hub = engine->obsws();
  auto locking = hub.restart_lock().lock();
  // The guard lives until the pass returns, so a second pass can't take the listener before this
  // one has put its new one in place.
  auto guard = co_await std::move(locking);
  // Raised before the old listener is stopped: a session it still accepts during the grace carries
  // the old number and ends by itself.
  hub.raise_generation();
  if (auto old = hub.take_listener()) {
    // A stop signal set after the listener has gone would reach nobody.
    if (!old->task.is_finished()) old->stop.send(true);
    auto grace = until_finished(old->task, kListenerGrace);
    co_await std::move(grace);
    if (!old->task.is_finished()) {
      old->task.abort();
      // An abort is only a request. The port is free once the task has really ended, so the pass
      // waits for that before it starts a successor.
      auto ending = until_finished(old->task, kNoLimit);
      co_await std::move(ending);
    }
  }
  // Cleared before the new listener starts, or `wait_for_obsws_listener` could take the old
  // listener's `running` for the new one's.
  hub.set_status({});
  auto [stop_tx, stop_rx] = async::watch<bool>(false);
  auto task = async::spawn_abortable(engine->executor(), "obs-websocket listener", obsws_listen(engine, std::move(stop_rx)));
  hub.put_listener(engine::ObswsListener{std::move(stop_tx), std::move(task)});
}

// Ends early when the server runs or is switched off. A failed bind leaves `running` false, so
// that case takes all 50 passes of 20 ms, plus the time to load the settings.
async::Task<void> wait_for_obsws_listener(engine::EngineRef engine) {
  for (int pass = 0; pass < kListenerPolls; ++pass) {
    if (engine->obsws().status().running) co_return;
    auto loading = engine::load_obsws_server_settings(*engine);
    auto settings = co_await std::move(loading);
    if (!settings.doc.enabled) co_return;
    co_await async::sleep_for(kListenerPoll);
  }
}

async::Task<void> obsws_listen(engine::EngineRef engine, async::WatchReceiver<bool> stop) {
  auto& hub = engine->obsws();
  auto loading = engine::load_obsws_server_settings(*engine);
  auto settings = co_await std::move(loading);
  // Loading the settings suspends, so a stop may have come in meanwhile; it is seen here before
  // the port is touched.
  if (!settings.doc.enabled || stop.get()) co_return;
  if (settings.credentials.secret.empty()) {
    hub.set_status({false, "There is no password yet."});
    co_return;
  }
  const auto executor = co_await asio::this_coro::executor;
  const tcp::endpoint at(settings.doc.lan ? asio::ip::address_v4::any() : asio::ip::address_v4::loopback(),
                         settings.doc.port);
  tcp::acceptor acceptor(executor);
  boost::system::error_code ec;
  acceptor.open(at.protocol(), ec);
  if (!ec) keep_from_children(acceptor.native_handle());
  // Has to be set before `bind`. It lets a restarted listener take the port while closed
  // connections of the last one still linger in the TCP stack.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(at, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    base::log_warn(kLog, "obs-websocket couldn't listen port={} error={}", settings.doc.port, ec.message());
    hub.set_status({false, "Port " + std::to_string(settings.doc.port) + " can't be used: " + ec.message() + "."});
    co_return;
  }
  base::log_info(kLog, "obs-websocket is listening port={} lan={}", settings.doc.port, settings.doc.lan);
  hub.set_status({true, std::nullopt});
  // Each session of this listener gets this number; the next pass raises the hub's, and the
  // mismatch ends them.
  const std::uint64_t generation = hub.generation();

  for (;;) {
    if (stop.get()) break;
    auto accepting = acceptor.async_accept(kTuple);
    // The stop signal is the first entry, so index 0 means stop and index 1 an accept result.
    auto racing = async::first_of(stop_signalled(stop), std::move(accepting));
    auto got = co_await std::move(racing);
    if (got.index() == 0) break;
    auto [aec, socket] = std::move(std::get<1>(got));
    if (aec) {
      // An accept error such as too few file descriptors can return at once again and again; the
      // pause keeps the loop from spinning, yet a stop still cuts it short.
      auto pausing = async::first_of(stop_signalled(stop), async::sleep_for(kAcceptPause));
      auto paused = co_await std::move(pausing);
      if (paused.index() == 0) break;
      continue;
    }
    keep_from_children(socket.native_handle());
    boost::system::error_code pec;
    // Fails when the client has already gone; the error code overload keeps that from throwing out
    // of the accept loop.
    const auto peer = socket.remote_endpoint(pec);
    if (pec) continue;
    const std::string ip = peer.address().to_string();
    const bool blocked = hub.with_wrong_passwords([&](engine::WrongPasswordTable& t) {
      return engine::obsws_ip_blocked(t, ip, std::chrono::steady_clock::now());
    });
    if (blocked) continue;
    // Trying instead of waiting keeps the accept loop free: with no slot left the client is
    // dropped at once, and its socket closes at the end of this turn.
    auto unidentified = hub.unidentified_slots().try_acquire();
    if (!unidentified) {
      base::log_debug(kLog, "obs-websocket: too many not logged in yet, one turned away peer={}:{}", ip, peer.port());
      continue;
    }
    auto connection = hub.connection_slots().try_acquire();
    if (!connection) {
      // The first slot is already taken here, so it goes back before the client is turned away.
      unidentified->release();
      base::log_debug(kLog, "obs-websocket: too many clients, one turned away peer={}:{}", ip, peer.port());
      continue;
    }
    // Both permits move into the session: the unidentified one is released when the client
    // identifies, the connection one when the session is over.
    auto session = obsws_session_task(std::move(socket), ip, engine, settings.credentials.salt,
                                      settings.credentials.secret, generation, std::move(*unidentified),
                                      std::move(*connection));
    hub.keep_session(async::spawn_abortable(engine->executor(), "obs-websocket session", std::move(session)));
  }
  // Closed here, before the task counts as ended, so the next listener can bind at once.
  acceptor.close(ec);
}

}  // namespace corvalith::server
