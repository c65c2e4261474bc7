#include "golive/rtmp/handshake.hpp"

#include <chrono>
#include <random>

namespace corvalith::golive::rtmp {
namespace {

// Time, four zero bytes (no digest scheme), then random filler.
Bytes own_block() {
  Bytes b;
  b.reserve(kHandshakeSize);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  put_u32(b, static_cast<std::uint32_t>(ms.count()));
  put_u32(b, 0);
  std::minstd_rand random{std::random_device{}()};
  while (b.size() < kHandshakeSize) b.push_back(static_cast<std::uint8_t>(random()));
  return b;
}

}  // namespace

Handshake::Handshake(HandshakeRole role) : role_(role), own_(own_block()) {}

Bytes Handshake::opening() const {
  if (role_ == HandshakeRole::Server) return {};
  Bytes out{kRtmpVersion};
  put_bytes(out, own_);
  return out;
}

std::expected<HandshakeStep, NotRtmp> Handshake::feed(ByteView bytes) {
  put_bytes(got_, bytes);
  if (!got_.empty() && got_[0] != kRtmpVersion) return std::unexpected(NotRtmp{});
  if (role_ == HandshakeRole::Server) {
    // C0 C1, answered with S0 S1 S2 (S2 echoes C1), then C2.
    Bytes reply;
    if (!answered_ && got_.size() >= 1 + kHandshakeSize) {
      reply.push_back(kRtmpVersion);
      put_bytes(reply, own_);
      reply.insert(reply.end(), got_.begin() + 1, got_.begin() + 1 + kHandshakeSize);
      answered_ = true;
    }
    if (got_.size() >= 1 + 2 * kHandshakeSize) {
      return HandshakeDone{std::move(reply), Bytes(got_.begin() + 1 + 2 * kHandshakeSize, got_.end())};
    }
    return HandshakeProgress{std::move(reply)};
  }
  // S0 S1 S2, answered with C2 (an echo of S1).
  if (got_.size() < 1 + 2 * kHandshakeSize) return HandshakeProgress{};
  Bytes c2(got_.begin() + 1, got_.begin() + 1 + kHandshakeSize);
  return HandshakeDone{std::move(c2), Bytes(got_.begin() + 1 + 2 * kHandshakeSize, got_.end())};
}

}  // namespace corvalith::golive::rtmp
