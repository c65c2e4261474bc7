// The RTMP handshake over a byte stream, as client or server: it reads up to
// 4,096 bytes at a time and writes every answer whole. No time limit of its
// own; callers put one around it.
#pragma once

#include <expected>
#include <string>
#include <variant>

#include "base/async/task.hpp"
#include "golive/conn/byte_stream.hpp"
#include "golive/rtmp/handshake.hpp"

namespace corvalith::golive {

namespace handshake_error {
struct ClosedDuringHandshake {};
struct NotRtmpPeer {};
struct HandshakeIo {
  IoFailure failure;
};
}  // namespace handshake_error

using RtmpHandshakeError =
    std::variant<handshake_error::ClosedDuringHandshake, handshake_error::NotRtmpPeer, handshake_error::HandshakeIo>;

// "the connection closed during the handshake", "the other side doesn't speak
// RTMP", or the I/O failure's own text.
[[nodiscard]] std::string describe_handshake_error(const RtmpHandshakeError& error);

// The bytes that arrived after the handshake.
async::Task<std::expected<Bytes, RtmpHandshakeError>> rtmp_handshake(ByteStream& stream, rtmp::HandshakeRole role);

}  // namespace corvalith::golive
