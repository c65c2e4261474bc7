// The local RTMP ingest: a server on 127.0.0.1 that an external OBS (or the
// vertical cutter's FFmpeg) publishes into. Each stream key is a route to one
// media hub; what is published under a key is pushed into its hub, and the
// destinations read it from there as they read a Studio encode.
//
//   auto server = bind_ingest_server(executor, port, key, main_hub);
//   add_ingest_route(*server, key + "v", vertical_hub);
//   spawn(executor, "golive ingest", ingest_accept_loop(std::move(*server), stop_rx));
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/async/watch.hpp"
#include "golive/conn/rtmp_handshake_io.hpp"
#include "golive/conn/tcp_sockets.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/rtmp/server_session.hpp"

namespace corvalith::golive {

inline constexpr std::string_view kIngestApp = "live";
inline constexpr std::size_t kConnectionsPerRoute = 4;
inline constexpr std::size_t kIngestReadBuffer = 65536;

// How long a connection may take for each step.
struct IngestLimits {
  std::chrono::milliseconds handshake{10000};
  std::chrono::milliseconds read{25000};  // between two reads
  // A connection that has not begun publishing this long after its handshake
  // ends, so that peers without the key can't hold the connection limit.
  std::chrono::milliseconds publish{10000};
  // A publisher that stops reading our replies can't hold its connection either.
  std::chrono::milliseconds write{10000};
};

// One stream key and the hub it feeds; `busy` while one connection publishes on it.
struct IngestRoute {
  IngestRoute(std::string k, std::shared_ptr<MediaHub> h) : key(std::move(k)), hub(std::move(h)) {}
  const std::string key;
  const std::shared_ptr<MediaHub> hub;
  std::atomic<bool> busy{false};
};

using IngestRoutes = std::vector<std::shared_ptr<IngestRoute>>;

struct IngestServer {
  LoopbackListener listener;
  IngestRoutes routes;
};

// Binds 127.0.0.1 at `port` (0: the system chooses) with the one route of the main key.
[[nodiscard]] std::expected<IngestServer, std::error_code> bind_ingest_server(const async::Executor& executor,
                                                                           std::uint16_t port, std::string key,
                                                                           std::shared_ptr<MediaHub> hub);
void add_ingest_route(IngestServer& server, std::string key, std::shared_ptr<MediaHub> hub);

// "rtmp://127.0.0.1:{port}/live" (port 0 when the socket can't tell).
[[nodiscard]] std::string ingest_rtmp_url(const LoopbackListener& listener);

// Serves until the stop flag is true or its owner is gone; running connections
// go on until they end by themselves.
async::Task<void> ingest_accept_loop(IngestServer server, async::WatchReceiver<bool> stop, IngestLimits limits = {});

namespace ingest_error {
struct Handshake {
  RtmpHandshakeError error;
};
struct HandshakeTimeout {};
struct NoData {
  std::chrono::milliseconds quiet{0};
};
struct NotPublishing {
  std::chrono::milliseconds limit{0};
};
struct Rtmp {
  std::string text;
};
struct Io {
  IoFailure failure;
};
}  // namespace ingest_error

using IngestError = std::variant<ingest_error::Handshake, ingest_error::HandshakeTimeout, ingest_error::NoData,
                                 ingest_error::NotPublishing, ingest_error::Rtmp, ingest_error::Io>;

// "handshake: {}", "handshake took too long", "no data for 25s", ...
[[nodiscard]] std::string to_text(const IngestError& error);

// One connection from its handshake to its end; its route is freed and its hub
// stream ended however it ends.
async::Task<std::expected<void, IngestError>> ingest_connection(std::unique_ptr<ByteStream> stream,
                                                                std::shared_ptr<const IngestRoutes> routes,
                                                                IngestLimits limits = {});

struct IngestAnswer {
  rtmp::ServerResults results;
  bool refused = false;  // the connection closes once they are written
};

// What the ingest does with one event of the server session: connect and
// publish requests are answered (by application name and stream key), and the
// publisher's metadata, sound and video go to the current route's hub.
[[nodiscard]] std::expected<IngestAnswer, rtmp::SessionError> handle_ingest_event(
    rtmp::ServerSession& session, rtmp::ServerEvent event, const IngestRoutes& routes,
    std::shared_ptr<IngestRoute>& current);

// The route of a stream key, comparing every byte of every key of its length.
[[nodiscard]] std::shared_ptr<IngestRoute> route_for_key(const IngestRoutes& routes, std::string_view key);

// Ends the hub stream of the route and frees it.
void leave_route(std::shared_ptr<IngestRoute>& current);

}  // namespace corvalith::golive
