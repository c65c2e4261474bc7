/*
 * Accepts local RTMP publishers and runs one task per connection until it closes, fails or is
 * refused. The accept loop takes a permit for a connection and hands it to the task, which gives
 * it back at the end. Inside a connection, bytes read go to the RTMP session, whose results are
 * queued; packets are written out, and events go to `handle_ingest_event`, whose answers join the
 * same queue. The routes are shared by the connections, and the `busy` flag in a route keeps it to
 * one publisher at a time.
 */
#include "golive/ingest/ingest_server.hpp"

#include <deque>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/async/semaphore.hpp"
#include "base/log.hpp"
#include "base/overload.hpp"
#include "golive/stop_flag.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::ingest"};
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

using Result = std::expected<void, IngestError>;

// Frees the route however the connection ends, also when its task is dropped.
struct RouteGuard {
  std::shared_ptr<IngestRoute> current;
  // Does nothing when no route is held, for example after the publisher has finished and the route
  // was already left.
  ~RouteGuard() { leave_route(current); }
};

// Whole seconds when the limit is, else milliseconds: "25s", "1500ms".
std::string duration_text(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return fmt::format("{}s", d.count() / 1000);
  return fmt::format("{}ms", d.count());
}

// The parameters are taken by value because the task outlives the loop turn that spawned it: they
// live in the coroutine's own frame, so it needs nothing from the accept loop.
async::Task<void> serve_connection(std::unique_ptr<ByteStream> stream, std::shared_ptr<const IngestRoutes> routes,
                                   std::shared_ptr<async::Semaphore> limit, async::SemaphorePermit permit,
                                   IngestLimits limits) {
  (void)limit;  // kept alive until the permit below is given back
  auto connection = ingest_connection(std::move(stream), std::move(routes), limits);
  auto ended = co_await std::move(connection);
  if (!ended) base::log_info(kTarget, "golive ingest: a connection ended error={}", to_text(ended.error()));
  permit.release();
}

}  // namespace

std::string to_text(const IngestError& error) {
  return std::visit(base::Overload{
                        [](const ingest_error::Handshake& h) { return "handshake: " + describe_handshake_error(h.error); },
                        [](const ingest_error::HandshakeTimeout&) { return std::string("handshake took too long"); },
                        [](const ingest_error::NoData& n) { return "no data for " + duration_text(n.quiet); },
                        [](const ingest_error::NotPublishing& n) {
                          return "didn't publish within " + duration_text(n.limit);
                        },
                        [](const ingest_error::Rtmp& r) { return "RTMP: " + r.text; },
                        [](const ingest_error::Io& i) { return i.failure.text; },
                    },
                    error);
}

std::expected<IngestServer, std::error_code> bind_ingest_server(const async::Executor& executor, std::uint16_t port,
                                                               std::string key, std::shared_ptr<MediaHub> hub) {
  auto listener = bind_loopback(executor, port);
  if (!listener) return std::unexpected(listener.error());
  IngestServer server{std::move(*listener), {}};
  add_ingest_route(server, std::move(key), std::move(hub));
  return server;
}

// Add routes before the accept loop starts: it sizes its connection limit and copies the route
// list once, so a later route is not seen by it.
void add_ingest_route(IngestServer& server, std::string key, std::shared_ptr<MediaHub> hub) {
  server.routes.push_back(std::make_shared<IngestRoute>(std::move(key), std::move(hub)));
}

std::string ingest_rtmp_url(const LoopbackListener& listener) {
  // When the port can't be read the URL carries port 0, so the text alone doesn't prove that the
  // listener is usable.
  return fmt::format("rtmp://127.0.0.1:{}/{}", listener.port().value_or(0), kIngestApp);
}

async::Task<void> ingest_accept_loop(IngestServer server, async::WatchReceiver<bool> stop, IngestLimits limits) {
  const auto executor = co_await async::asio::this_coro::executor;
  // The limit is one pool for the whole server, not a quota per route: connections are counted
  // before their stream key is known.
  auto limit = std::make_shared<async::Semaphore>(kConnectionsPerRoute * server.routes.size());
  // Copies the list but not the routes: the entries are shared pointers, so the connections see
  // the same `busy` flags and hubs.
  auto routes = std::make_shared<const IngestRoutes>(server.routes);
  for (;;) {
    auto race = async::first_of(wait_for_stop(stop), server.listener.accept());
    auto next = co_await std::move(race);
    // Index 0 is the stop signal, the first task given to the race; index 1 holds the accept's
    // result.
    if (next.index() == 0) break;
    auto& accepted = std::get<1>(next);
    if (!accepted) {
      // A listener that keeps failing (no descriptors left) is not spun on.
      co_await async::sleep_for(kAcceptPause);
      continue;
    }
    // Doesn't wait for a free permit, so a full server turns the newcomer away and goes on
    // accepting and watching for the stop.
    auto permit = limit->try_acquire();
    if (!permit) {
      base::log_warn(kTarget, "golive ingest: too many local connections, refused one");
      continue;  // the stream closes as it is dropped
    }
    async::spawn(executor, "golive ingest connection",
                 serve_connection(std::move(*accepted), routes, limit, std::move(*permit), limits));
  }
  // Closes the listener alone; connections already spawned are not ended by this loop.
  server.listener.close();
}

async::Task<std::expected<void, IngestError>> ingest_connection(std::unique_ptr<ByteStream> stream,
                                                                std::shared_ptr<const IngestRoutes> routes,
                                                                IngestLimits limits) {
  auto handshake = rtmp_handshake(*stream, rtmp::HandshakeRole::Server);
  auto bounded = async::with_timeout(std::move(handshake), limits.handshake);
  auto shaken = co_await std::move(bounded);
  // Two layers of result: the outer one is empty when the time ran out, the inner one holds the
  // handshake's own failure.
  if (!shaken) co_return std::unexpected(IngestError(ingest_error::HandshakeTimeout{}));
  if (!*shaken) co_return std::unexpected(IngestError(ingest_error::Handshake{shaken->error()}));
  // Fixed once, after the handshake, so traffic that never leads to a publish can't push the
  // deadline back.
  const auto publish_by = std::chrono::steady_clock::now() + limits.publish;

  auto made = rtmp::ServerSession::create({});
  if (!made) co_return std::unexpected(IngestError(ingest_error::Rtmp{made.error().text}));
  rtmp::ServerSession session = std::move(made->first);
  // The session may have messages to send from its creation on; they are queued first and so leave
  // before any answer.
  std::deque<rtmp::ServerResult> pending(made->second.begin(), made->second.end());
  const auto queue = [&pending](rtmp::ServerResults more) {
    for (auto& r : more) pending.push_back(std::move(r));
  };
  // Bytes the handshake returns are already off the stream and won't be read again, so the session
  // must get them before the first read.
  if (!(*shaken)->empty()) {
    auto first = session.handle_input(**shaken);
    if (!first) co_return std::unexpected(IngestError(ingest_error::Rtmp{first.error().text}));
    queue(std::move(*first));
  }

  // Declared outside the loop so that every return below, and the destruction of a suspended task,
  // leaves the route.
  RouteGuard route;
  bool refused = false;
  Bytes buffer(kIngestReadBuffer);
  for (;;) {
    // Runs until the queue is empty, not just once over it, because handling an event can append
    // more results. Taking them from the front keeps the session's order, and answers go out
    // before the next read.
    while (!pending.empty()) {
      rtmp::ServerResult r = std::move(pending.front());
      pending.pop_front();
      if (auto* packet = std::get_if<rtmp::OutboundPacket>(&r)) {
        auto write = write_all(*stream, packet->bytes);
        auto bounded_write = async::with_timeout(std::move(write), limits.write);
        auto wrote = co_await std::move(bounded_write);
        if (!wrote) {
          // A timeout brings no error code of its own, so the standard `timed_out` stands in and
          // the caller sees an ordinary I/O failure.
          co_return std::unexpected(IngestError(ingest_error::Io{io_failure(std::make_error_code(std::errc::timed_out))}));
        }
        if (!*wrote) co_return std::unexpected(IngestError(ingest_error::Io{io_failure(wrote->error())}));
      } else if (auto* event = std::get_if<rtmp::ServerEvent>(&r)) {
        auto answer = handle_ingest_event(session, std::move(*event), *routes, route.current);
        if (!answer) co_return std::unexpected(IngestError(ingest_error::Rtmp{answer.error().text}));
        // Once set it stays set: a later event in the same batch that is answered normally must
        // not cancel the close.
        refused = refused || answer->refused;
        queue(std::move(answer->results));
      }
    }
    // Checked after the queue has drained, so the rejection is written before the sending side
    // shuts down. The connection then ends as a success, since a refusal is not an error here.
    if (refused) {
      co_await stream->shutdown_send();
      co_return Result{};
    }
    // Reads may be 25 s apart; before publishing, the start's own limit may come first.
    std::chrono::steady_clock::duration wait = limits.read;
    bool start_limit = false;
    // Also true again after a publisher has finished; the deadline is still the first one, so it
    // may have passed by then.
    if (!route.current) {
      const auto left = publish_by - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) {
        co_return std::unexpected(IngestError(ingest_error::NotPublishing{limits.publish}));
      }
      // With a read limit of 25 s and 4 s left, the wait is 4 s and a timeout means "didn't
      // publish"; with 30 s left, the wait stays 25 s and a timeout means "no data".
      if (left < wait) wait = left, start_limit = true;
    }
    auto read = stream->read_some(buffer);
    auto bounded_read = async::with_timeout(std::move(read), wait);
    auto got = co_await std::move(bounded_read);
    if (!got) {
      if (start_limit) co_return std::unexpected(IngestError(ingest_error::NotPublishing{limits.publish}));
      co_return std::unexpected(IngestError(ingest_error::NoData{limits.read}));
    }
    if (!*got) co_return std::unexpected(IngestError(ingest_error::Io{io_failure(got->error())}));
    // Zero bytes means the peer closed its side, a normal end even in the middle of a stream; the
    // guard then ends the stream on the hub.
    if (**got == 0) co_return Result{};
    // Passes on just the bytes of this read; the rest of the reused buffer may hold data from
    // earlier ones.
    auto results = session.handle_input(ByteView(buffer.data(), **got));
    if (!results) co_return std::unexpected(IngestError(ingest_error::Rtmp{results.error().text}));
    queue(std::move(*results));
  }
}

}  // namespace corvalith::golive
