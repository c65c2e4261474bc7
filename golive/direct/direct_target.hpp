// The address of a direct destination: srt://, srtla:// or rist://host:port
// with options after "?" (key=value joined by "&"), and the readers of the
// options the connections use.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "golive/direct/link_error.hpp"

namespace corvalith::golive {

using QueryOption = std::pair<std::string, std::string>;  // key lower-cased, value percent-decoded

struct DirectTarget {
  std::string host;  // brackets of an IPv6 literal removed; empty only for a listener
  std::uint16_t port = 0;
  std::vector<QueryOption> options;  // in the address's order
  bool operator==(const DirectTarget&) const = default;
};

// Each error is Invalid: "The address needs srt:// or rist://.", ...
[[nodiscard]] std::expected<DirectTarget, LinkError> parse_direct_target(std::string_view address);

// One option of a query text: the next piece of `pieces` (split at "&") that is
// not empty, as (key, value); none when they are used up.
[[nodiscard]] std::optional<QueryOption> next_query_option(std::vector<std::string_view>& pieces);

// The first option of exactly that (lower-case) name; empty values included.
[[nodiscard]] const std::string* query_option(const DirectTarget& target, std::string_view name);
// The same with an empty value counting as absent.
[[nodiscard]] const std::string* query_option_set(const DirectTarget& target, std::string_view name);

// The first option as a signed whole number: none when absent or empty;
// Invalid "SRT's {} is a number." when it isn't one.
[[nodiscard]] std::expected<std::optional<std::int64_t>, LinkError> query_number_option(
    const std::vector<QueryOption>& options, std::string_view name);

enum class SrtMode : std::uint8_t { Caller, Listener, Rendezvous };

[[nodiscard]] std::expected<SrtMode, LinkError> parse_srt_mode(const DirectTarget& target);

// "host:port" with the host as stored.
[[nodiscard]] std::string address_text(const DirectTarget& target);

// The SRT latency of the "latency" option (microseconds, 20 ms to 8 s), 120 ms
// when absent or not a number.
[[nodiscard]] std::chrono::microseconds srt_latency_option(const DirectTarget& target);
// The key length for a passphrase: 16, 24 or 32 from "pbkeylen", else 16.
[[nodiscard]] int srt_key_length(const DirectTarget& target);
// The local port of a rendezvous: "localport", else the destination's port.
[[nodiscard]] std::uint16_t srt_local_port(const DirectTarget& target);

// The link names of a "via" value: split at ",", trimmed, empty ones left out.
[[nodiscard]] std::vector<std::string> split_link_names(std::string_view value);
// A RIST destination's links: the names of "via", or one entry (none) for the
// system's route.
[[nodiscard]] std::vector<std::optional<std::string>> parse_via_links(const DirectTarget& target);

// Whether the address starts with srtla:// (any letter case, trimmed).
[[nodiscard]] bool is_srtla_address(std::string_view address);

enum class DirectKind : std::uint8_t { Srt, Rist, Whip };

// srt:// and srtla:// are Srt, rist:// Rist, https:// and plain http:// to this
// computer Whip; anything else none (an RTMP address).
[[nodiscard]] std::optional<DirectKind> direct_kind_of(std::string_view address);
// "srt" (SRTLA too), "rist" or "whip".
[[nodiscard]] std::string_view direct_kind_name(DirectKind kind);

// The whole text as a decimal number with an optional leading "+" (or "-" when
// signed), within 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_plus_decimal(std::string_view text);

}  // namespace corvalith::golive
