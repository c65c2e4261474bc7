// Tests only: publishing to an RTMP server with the push pieces (connect,
// handshake, the client session's connect and publish), then sending tags.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <variant>

#include "base/async/first_of.hpp"
#include "golive/conn/rtmp_handshake_io.hpp"
#include "golive/push/push_connection.hpp"

namespace corvalith::golive::testing {

// Reads and answers until an event that `decides` accepts (true) or refuses (a text).
template <typename Decide>
async::Task<std::expected<void, std::string>> await_answer(PushConnection& c, Decide decides) {
  // One deadline for the whole wait, not one for each read: if unrelated messages take 7 s, 3 s
  // are left for the answer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    auto read = c.stream->read_some(c.read_buffer);
    auto bounded = async::with_timeout(std::move(read), deadline - std::chrono::steady_clock::now());
    auto got = co_await std::move(bounded);
    // No outer value means the time ran out. Below, an inner error or a read of 0 bytes both count
    // as the server having closed.
    if (!got) co_return std::unexpected(std::string("no answer in time"));
    if (!*got || **got == 0) co_return std::unexpected(std::string("the server closed the connection"));
    // Only the first **got bytes are from this read; the rest of the buffer is stale.
    auto results = c.session.handle_input(ByteView(c.read_buffer.data(), **got));
    if (!results) co_return std::unexpected("the server's bytes: " + results.error().text);
    // Replies the session owes the server go out before its events are judged, so the exchange
    // can't stall on an unsent reply.
    auto send = send_session_results(c, std::move(*results));
    auto events = co_await std::move(send);
    if (!events) co_return std::unexpected(describe_push_failure(events.error()));
    for (const auto& e : *events) {
      // An empty verdict means the event is beside the point and reading goes on. The first
      // verdict ends the wait, and later events of the same batch are dropped.
      std::optional<std::expected<void, std::string>> verdict = decides(e);
      if (verdict) co_return *verdict;
    }
  }
}

// Runs the steps in the order RTMP needs: connect, handshake, the connect request and its answer,
// then the publish request and its answer. The connection returned is ready for metadata and tags,
// and each failure is a sentence.
inline async::Task<std::expected<PushConnection, std::string>> publish_to(RtmpTarget target, std::string key) {
  auto stream = co_await connect_rtmp_server(target);
  if (!stream) co_return std::unexpected(describe_push_failure(stream.error()));
  auto shake = rtmp_handshake(**stream, rtmp::HandshakeRole::Client);
  auto bounded = async::with_timeout(std::move(shake), std::chrono::seconds(10));
  auto rest = co_await std::move(bounded);
  if (!rest) co_return std::unexpected(std::string("the handshake took too long"));
  // On success the handshake hands back the bytes it read beyond its own end, which may be none.
  if (!*rest) co_return std::unexpected(describe_handshake_error(rest->error()));
  auto made = rtmp::ClientSession::create({.tc_url = target.url});
  if (!made) co_return std::unexpected(made.error().text);
  // The stream moves into the connection here, so everything that uses it directly has to come
  // before.
  PushConnection c{std::move(made->first), target.host, std::move(*stream)};
  // Creating the session already yields messages for the server, and they have to leave ahead of
  // the connect request.
  auto send_first = send_session_results(c, std::move(made->second));
  auto first = co_await std::move(send_first);
  if (!first) co_return std::unexpected(describe_push_failure(first.error()));
  rtmp::ClientResults pending;
  // Bytes that arrived along with the end of the handshake belong to the session. No later read
  // would return them, and skipping them would break its parsing. What they call for is held back
  // until the connect request is out.
  if (!(*rest)->empty()) {
    auto fed = c.session.handle_input(**rest);
    if (!fed) co_return std::unexpected(fed.error().text);
    pending = std::move(*fed);
  }
  auto connect_request = c.session.request_connection(target.path);
  auto send_connect = send_session_result(c, std::move(connect_request));
  auto connect = co_await std::move(send_connect);
  if (!connect) co_return std::unexpected(describe_push_failure(connect.error()));
  auto send_pending = send_session_results(c, std::move(pending));
  (void)co_await std::move(send_pending);
  // Only acceptance or rejection decides; other events give nullopt and keep await_answer reading.
  const auto connect_answer = [](const rtmp::ClientEvent& e) -> std::optional<std::expected<void, std::string>> {
    if (std::holds_alternative<rtmp::client_event::ConnectionAccepted>(e)) return std::expected<void, std::string>{};
    if (const auto* r = std::get_if<rtmp::client_event::ConnectionRejected>(&e)) {
      return std::unexpected("connect refused: " + r->description);
    }
    return std::nullopt;
  };
  auto wait_connect = await_answer(c, connect_answer);
  auto connected = co_await std::move(wait_connect);
  if (!connected) co_return std::unexpected(connected.error());
  // Asked for only after the server accepted the connection, since publishing happens inside the
  // accepted application.
  auto publish_request = c.session.request_publishing(key);
  auto send_publish = send_session_result(c, std::move(publish_request));
  auto publish = co_await std::move(send_publish);
  if (!publish) co_return std::unexpected(describe_push_failure(publish.error()));
  const auto publish_answer = [](const rtmp::ClientEvent& e) -> std::optional<std::expected<void, std::string>> {
    if (std::holds_alternative<rtmp::client_event::PublishAccepted>(e)) return std::expected<void, std::string>{};
    // Any status the session has no event of its own for counts as a refusal at this point, and
    // its code goes into the text.
    if (const auto* s = std::get_if<rtmp::client_event::UnhandledStatus>(&e)) return std::unexpected("publish refused: " + s->code);
    return std::nullopt;
  };
  auto wait_publish = await_answer(c, publish_answer);
  auto published = co_await std::move(wait_publish);
  if (!published) co_return std::unexpected(published.error());
  co_return std::move(c);
}

// One FLV tag body as RTMP audio (8), video (9) or metadata (18).
inline async::Task<std::expected<void, PushError>> send_tag(PushConnection& c, std::uint8_t type, std::uint32_t ts,
                                                           ByteView body) {
  // Only type 9 goes out as video and every other value as audio, so a caller filters out the
  // remaining tag types first. The body is passed on with its FLV codec bytes, as RTMP carries
  // them too.
  rtmp::ClientResult packet = type == 9 ? c.session.publish_video(ts, body) : c.session.publish_audio(ts, body);
  auto send = send_session_result(c, std::move(packet));
  co_return co_await std::move(send);
}

}  // namespace corvalith::golive::testing
