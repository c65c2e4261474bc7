/*
 * Drives the handshake's state machine from a stream: it sends the opening, if the role has one,
 * then reads, feeds what came and sends the reply until the state says it is done. Every failure
 * ends it at once as one of three errors, which can be turned into text for people.
 */
#include "golive/conn/rtmp_handshake_io.hpp"

#include <array>

namespace corvalith::golive {
namespace {

constexpr std::size_t kReadSize = 4096;

}  // namespace

std::string describe_handshake_error(const RtmpHandshakeError& error) {
  if (std::holds_alternative<handshake_error::ClosedDuringHandshake>(error)) {
    return "the connection closed during the handshake";
  }
  if (std::holds_alternative<handshake_error::NotRtmpPeer>(error)) return "the other side doesn't speak RTMP";
  // The checks above leave only this alternative; a new one without a check of its own would make
  // `std::get` throw.
  return std::get<handshake_error::HandshakeIo>(error).failure.text;
}

async::Task<std::expected<Bytes, RtmpHandshakeError>> rtmp_handshake(ByteStream& stream, rtmp::HandshakeRole role) {
  using Error = RtmpHandshakeError;
  rtmp::Handshake state(role);
  const auto send = [&stream](ByteView bytes) -> async::Task<std::expected<void, Error>> {
    if (bytes.empty()) co_return std::expected<void, Error>{};
    auto write = write_all(stream, bytes);
    auto wrote = co_await std::move(write);
    if (!wrote) co_return std::unexpected(Error(handshake_error::HandshakeIo{io_failure(wrote.error())}));
    co_return std::expected<void, Error>{};
  };
  if (const Bytes opening = state.opening(); !opening.empty()) {
    auto sent = co_await send(opening);
    if (!sent) co_return std::unexpected(sent.error());
  }
  std::array<std::uint8_t, kReadSize> buffer{};
  for (;;) {
    auto n = co_await stream.read_some(buffer);
    if (!n) co_return std::unexpected(Error(handshake_error::HandshakeIo{io_failure(n.error())}));
    if (*n == 0) co_return std::unexpected(Error(handshake_error::ClosedDuringHandshake{}));
    // Only the `*n` bytes just read are passed on, as the rest of the buffer may hold older data.
    auto step = state.feed(ByteView(buffer.data(), *n));
    if (!step) co_return std::unexpected(Error(handshake_error::NotRtmpPeer{}));
    if (auto* progress = std::get_if<rtmp::HandshakeProgress>(&*step)) {
      auto sent = co_await send(progress->reply);
      if (!sent) co_return std::unexpected(sent.error());
      continue;
    }
    auto& done = std::get<rtmp::HandshakeDone>(*step);
    auto sent = co_await send(done.reply);
    if (!sent) co_return std::unexpected(sent.error());
    // One read can run past the end of the handshake. The stream won't deliver those bytes again,
    // so the caller has to handle them before it reads on.
    co_return std::move(done.rest);
  }
}

}  // namespace corvalith::golive
