/*
 * Opens a publishing session in two phases, each raced against the stop flag: first connection and
 * handshake, then the RTMP negotiation. The negotiation sends the connect command, waits for its
 * answer, and only then asks to publish. Both waits share one loop that sends what the session
 * produced, reads, and feeds the bytes back until an event decides. Failures travel up as
 * PushError values, and success hands the live connection to the caller.
 */
#include "golive/push/publish_session.hpp"

#include <chrono>
#include <expected>
#include <utility>
#include <vector>

#include "base/async/first_of.hpp"
#include "base/overload.hpp"
#include "golive/conn/rtmp_handshake_io.hpp"

namespace corvalith::golive {
namespace {

// Applied afresh to the handshake, the connect answer and the publish answer, so a whole opening
// can take longer than this.
constexpr auto kAnswerLimit = std::chrono::seconds(10);

struct Connected {
  std::unique_ptr<ByteStream> stream;
  // Bytes that were read past the end of the handshake; they already belong to the RTMP session.
  Bytes after_handshake;
};

PushError failure(PushErrorKind kind, const std::string& host) { return {kind, host, {}}; }

// Takes the target by value so that the coroutine owns it across its suspensions.
async::Task<std::expected<Connected, PushError>> connect_and_shake(RtmpTarget target) {
  auto connect = connect_rtmp_server(target);
  auto stream = co_await std::move(connect);
  if (!stream) co_return std::unexpected(std::move(stream.error()));
  // The result has two layers: the outer one is empty on a timeout, the inner one holds the
  // leftover bytes or a handshake error.
  auto shake = async::with_timeout(rtmp_handshake(**stream, rtmp::HandshakeRole::Client), kAnswerLimit);
  auto shaken = co_await std::move(shake);
  if (!shaken) co_return std::unexpected(failure(PushErrorKind::Timeout, target.host));
  if (!*shaken) {
    const auto kind = std::visit(base::Overload{
                                     [](const handshake_error::ClosedDuringHandshake&) { return PushErrorKind::Closed; },
                                     [](const handshake_error::NotRtmpPeer&) { return PushErrorKind::NotRtmp; },
                                     [](const handshake_error::HandshakeIo&) { return PushErrorKind::Broke; },
                                 },
                                 shaken->error());
    co_return std::unexpected(failure(kind, target.host));
  }
  co_return Connected{std::move(*stream), std::move(**shaken)};
}

// What ends a wait: true accepts, a failure refuses, none reads on.
using Verdict = std::optional<std::expected<void, PushError>>;

// Writes the pending results and reads the server's answers until an event
// decides, all within 10 s of the call.
template <typename Decide>
async::Task<std::expected<void, PushError>> wait_for_answer(PushConnection& c, rtmp::ClientResults pending,
                                                            Decide decide) {
  // Fixed once, before the loop, so messages that decide nothing cannot extend the wait: if the
  // first read takes 7 s, the next gets at most 3.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
  for (;;) {
    auto send = send_session_results(c, std::move(pending));
    auto events = co_await std::move(send);
    pending = {};
    if (!events) co_return std::unexpected(std::move(events.error()));
    // The first deciding event ends the wait; later events of the same batch are not looked at.
    for (const auto& event : *events) {
      Verdict verdict = decide(event);
      if (verdict) co_return std::move(*verdict);
    }
    // Clamped at zero, as the deadline may already have passed while sending or handling input.
    const auto left = std::max<std::chrono::steady_clock::duration>(deadline - std::chrono::steady_clock::now(),
                                                                     std::chrono::steady_clock::duration::zero());
    auto read = async::with_timeout(c.stream->read_some(c.read_buffer), left);
    auto got = co_await std::move(read);
    // Three endings in turn: no data in time, a read error, and zero bytes, which means the server
    // closed the stream.
    if (!got) co_return std::unexpected(failure(PushErrorKind::Timeout, c.label));
    if (!*got) co_return std::unexpected(failure(PushErrorKind::Broke, c.label));
    if (**got == 0) co_return std::unexpected(failure(PushErrorKind::Closed, c.label));
    // Handling input can produce replies as well as events, so the results go back to the top of
    // the loop to be sent before the next read.
    auto results = c.session.handle_input(ByteView(c.read_buffer.data(), **got));
    if (!results) co_return std::unexpected(session_error(c));
    pending = std::move(*results);
  }
}

// Borrows the connection, which must outlive this task; the app and key are its own copies.
async::Task<std::expected<void, PushError>> negotiate(PushConnection& c, rtmp::ClientResults created,
                                                      Bytes after_handshake, std::string app, std::string key) {
  auto send_created = send_session_results(c, std::move(created));
  auto first = co_await std::move(send_created);
  if (!first) co_return std::unexpected(std::move(first.error()));
  rtmp::ClientResults pending;
  // These bytes will not arrive again from the stream, so they are fed in before any read. What
  // they produce waits in `pending` and is sent after the connect command.
  if (!after_handshake.empty()) {
    auto fed = c.session.handle_input(after_handshake);
    if (!fed) co_return std::unexpected(session_error(c));
    pending = std::move(*fed);
  }
  auto connect_request = c.session.request_connection(app);
  auto send_connect = send_session_result(c, std::move(connect_request));
  auto connect_sent = co_await std::move(send_connect);
  if (!connect_sent) co_return std::unexpected(std::move(connect_sent.error()));
  // Both lambdas capture this by reference; it lives in this frame until the two waits are over.
  const std::string host = c.label;
  auto connect_wait = wait_for_answer(c, std::move(pending), [&host](const rtmp::ClientEvent& e) -> Verdict {
    if (std::holds_alternative<rtmp::client_event::ConnectionAccepted>(e)) return std::expected<void, PushError>{};
    if (const auto* r = std::get_if<rtmp::client_event::ConnectionRejected>(&e)) {
      return std::unexpected(PushError{PushErrorKind::Refused, host, r->description});
    }
    return std::nullopt;
  });
  auto connected = co_await std::move(connect_wait);
  if (!connected) co_return std::unexpected(std::move(connected.error()));

  auto publish_request = c.session.request_publishing(key);
  auto send_publish = send_session_result(c, std::move(publish_request));
  auto publish_sent = co_await std::move(send_publish);
  if (!publish_sent) co_return std::unexpected(std::move(publish_sent.error()));
  // A status without either word reads on, so an unfamiliar one ends in acceptance, a later
  // failure or the timeout. "NetStream.Publish.BadName" matches and becomes KeyRefused.
  auto publish_wait = wait_for_answer(c, {}, [&host](const rtmp::ClientEvent& e) -> Verdict {
    if (std::holds_alternative<rtmp::client_event::PublishAccepted>(e)) return std::expected<void, PushError>{};
    if (const auto* s = std::get_if<rtmp::client_event::UnhandledStatus>(&e)) {
      // Case-sensitive, as servers spell their codes.
      if (s->code.find("BadName") != std::string::npos || s->code.find("Failed") != std::string::npos) {
        return std::unexpected(PushError{PushErrorKind::KeyRefused, host, {}});
      }
    }
    return std::nullopt;
  });
  auto published = co_await std::move(publish_wait);
  if (!published) {
    PushError e = std::move(published.error());
    // A connection lost after the publish request gets its own kind, which sets it apart from one
    // lost during connect. Timeouts and key refusals pass unchanged.
    if (e.kind == PushErrorKind::Closed || e.kind == PushErrorKind::Broke) e.kind = PushErrorKind::ClosedAtStart;
    co_return std::unexpected(std::move(e));
  }
  co_return std::expected<void, PushError>{};
}

}  // namespace

async::Task<PublishOutcome> open_rtmp_publish(const RtmpTarget& target, const std::string& stream_key,
                                              std::optional<NetworkLink> network, StopReceiver& stop) {
  if (stop.get()) co_return PublishOutcome(PublishStopped{});
  // A copy, so that binding to the link leaves the caller's target as it was.
  RtmpTarget route = target;
  if (network) route.bind = network->name;

  // The stop wait comes first in both races, so index 0 means stopped and index 1 holds the work's
  // result.
  auto phase_a = async::first_of(wait_for_stop(stop), connect_and_shake(std::move(route)));
  auto connected = co_await std::move(phase_a);
  if (connected.index() == 0) co_return PublishOutcome(PublishStopped{});
  auto& link = std::get<1>(connected);
  if (!link) co_return PublishOutcome(std::move(link.error()));

  auto made = rtmp::ClientSession::create({.tc_url = target.url});
  if (!made) co_return PublishOutcome(failure(PushErrorKind::NotRtmp, target.host));
  // Lives in this frame because the negotiation holds a reference to it. The host becomes the
  // label that later failures name.
  PushConnection c{std::move(made->first), target.host, std::move(link->stream)};

  auto phase_b = async::first_of(wait_for_stop(stop), negotiate(c, std::move(made->second),
                                                                std::move(link->after_handshake), target.path,
                                                                stream_key));
  auto negotiated = co_await std::move(phase_b);
  // The negotiation only borrowed the connection, so the stream is still here to be closed, and
  // the close is awaited before the stop is reported.
  if (negotiated.index() == 0) {
    auto close = close_push_stream(std::move(c.stream));
    co_await std::move(close);
    co_return PublishOutcome(PublishStopped{});
  }
  auto& done = std::get<1>(negotiated);
  if (!done) co_return PublishOutcome(std::move(done.error()));
  co_return PublishOutcome(std::move(c));
}

}  // namespace corvalith::golive
