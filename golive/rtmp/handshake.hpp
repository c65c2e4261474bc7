// The RTMP simple handshake without I/O: fed the bytes that arrive, it answers
// what to send, and once complete hands back the bytes that followed it.
// Client: C0 C1 → (S0 S1 S2) → C2. Server: (C0 C1) → S0 S1 S2 → (C2).
#pragma once

#include <cstdint>
#include <expected>
#include <variant>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive::rtmp {

inline constexpr std::size_t kHandshakeSize = 1536;
inline constexpr std::uint8_t kRtmpVersion = 3;

enum class HandshakeRole : std::uint8_t { Client, Server };

// The other side sent something that is not an RTMP handshake.
struct NotRtmp {};

struct HandshakeProgress {
  Bytes reply;  // to send now (may be empty)
};
struct HandshakeDone {
  Bytes reply;  // to send before anything else
  Bytes rest;   // what arrived after the handshake
};
using HandshakeStep = std::variant<HandshakeProgress, HandshakeDone>;

class Handshake {
 public:
  explicit Handshake(HandshakeRole role);

  // C0 and C1: what a client sends first (empty for a server).
  [[nodiscard]] Bytes opening() const;
  [[nodiscard]] std::expected<HandshakeStep, NotRtmp> feed(ByteView bytes);

 private:
  HandshakeRole role_;
  Bytes own_;  // our C1 or S1
  Bytes got_;  // what arrived so far
  bool answered_ = false;
};

}  // namespace corvalith::golive::rtmp
