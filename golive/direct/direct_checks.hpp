// The checks of a direct destination before it is started or tried, and the
// SRT pieces the SRT connection builds its socket from: the bandwidth options,
// the listener's local address and the texts of a refused connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "golive/direct/direct_target.hpp"
#include "golive/direct/link_error.hpp"
#include "golive/net/socket_address.hpp"

namespace corvalith::golive {

class MediaHub;

// One direct destination: SRT, SRTLA, RIST or WHIP.
struct DirectDestination {
  std::string id;
  DirectKind kind = DirectKind::Srt;
  std::string address;  // trimmed
  std::string key;      // the SRT stream id, RIST password or passphrase, WHIP bearer token
  std::chrono::nanoseconds first_retry{std::chrono::seconds(1)};
  std::chrono::nanoseconds max_retry{std::chrono::seconds(30)};
  // None: give up at the first failure; 0: never give up; n: after n failures.
  std::optional<std::uint32_t> max_attempts = 6;
  std::shared_ptr<MediaHub> light_hub;  // the lighter encode, for WHIP only
};

// Nothing when the destination can be tried, else Invalid with the first problem.
[[nodiscard]] std::expected<void, LinkError> check_direct_options(const DirectDestination& destination);

namespace srt_bandwidth {
struct Max {
  std::int64_t bytes_per_second = 0;
};
struct Input {
  std::int64_t bytes_per_second = 0;
  std::int64_t overhead_pct = 25;
};
struct Unlimited {};
}  // namespace srt_bandwidth
using SrtBandwidth = std::variant<srt_bandwidth::Max, srt_bandwidth::Input, srt_bandwidth::Unlimited>;

// oheadbw (5 to 100, 25 by default), then maxbw and inputbw; none leaves SRT's default.
[[nodiscard]] std::expected<std::optional<SrtBandwidth>, LinkError> check_srt_bandwidth_options(
    const DirectTarget& target);

// 0.0.0.0 for an empty host, else the host as an IP address, with the port.
[[nodiscard]] std::expected<SocketAddress, LinkError> require_ip_listener(const DirectTarget& target);

// Unreachable when nothing answered ("refused" in the text without "ejected"),
// Refused with advice when the receiver rejected the call.
[[nodiscard]] LinkError describe_srt_refusal(std::string_view label, std::string_view error, bool passphrase_given);

}  // namespace corvalith::golive
