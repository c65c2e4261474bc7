// STUN as ICE uses it (RFC 5389, 8445): binding requests with the ICE
// attributes and short-term credentials, their success answers, and the
// checks of MESSAGE-INTEGRITY and FINGERPRINT on what arrives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "golive/net/socket_address.hpp"
#include "golive/wire/bytes.hpp"

namespace corvalith::golive::stun {

inline constexpr std::uint16_t kBindingRequest = 0x0001;
inline constexpr std::uint16_t kBindingSuccess = 0x0101;
inline constexpr std::uint16_t kBindingError = 0x0111;
inline constexpr std::uint32_t kMagicCookie = 0x2112A442;

using TransactionId = std::array<std::uint8_t, 12>;

struct Message {
  std::uint16_t type = 0;
  TransactionId transaction{};
  std::optional<std::string> username;
  std::optional<SocketAddress> mapped;  // XOR-MAPPED-ADDRESS
  bool use_candidate = false;
  bool controlling = false;
  bool controlled = false;
  bool has_integrity = false;
};

// Whether the datagram looks like STUN (first two bits 0, the magic cookie).
[[nodiscard]] bool is_stun(ByteView datagram);

// The message's fields; none when it is malformed.
[[nodiscard]] std::optional<Message> parse(ByteView datagram);

// Whether MESSAGE-INTEGRITY (HMAC-SHA1 with the password) holds.
[[nodiscard]] bool integrity_ok(ByteView datagram, std::string_view password);

struct Request {
  TransactionId transaction{};
  std::string username;  // "their_ufrag:our_ufrag"
  std::uint32_t priority = 0;
  std::uint64_t tie_breaker = 0;
  bool use_candidate = true;
};

// A controlling agent's binding request, signed with the peer's password.
[[nodiscard]] Bytes binding_request(const Request& request, std::string_view password);

// The success answer to a request, with the address it came from, signed with our password.
[[nodiscard]] Bytes binding_success(const TransactionId& transaction, const SocketAddress& from,
                                    std::string_view password);

}  // namespace corvalith::golive::stun
