// The live socket GET /api/v1/live: its own admission (a session token or an
// API key, with the key's place, limit, scope and audit), then one session
// per socket that sends the opening frames and the ring frames missed after
// `since`, and forwards the live bus until the client leaves, a send fails
// or the key is revoked or expires (close 4401).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bus/live_bus.hpp"
#include "server/http/router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

inline constexpr std::size_t kSocketMessageLimit = 16'384;

// The raw value of the first pair named exactly `name` (a pair without "="
// has the empty value); no decoding.
[[nodiscard]] std::optional<std::string_view> raw_query_param(std::optional<std::string_view> query,
                                                              std::string_view name);

// Decimal digits with an optional leading "+"; anything else is no replay point.
[[nodiscard]] std::optional<std::uint64_t> parse_since(std::optional<std::string_view> text);

// The bearer credential of the header, else the "key", else the "session"
// query parameter.
[[nodiscard]] std::optional<std::string> live_credential(const Request& request);

// hello, the given documents in order, then with `since`: "resync" (missed 0)
// when the ring cannot serve it, and the ring frames after it.
[[nodiscard]] std::vector<engine::FrameText> live_opening_batch(std::optional<std::uint64_t> since,
                                                                std::uint64_t counter,
                                                                const engine::ReplaySince& replay,
                                                                std::span<const engine::FrameText> documents);

[[nodiscard]] engine::FrameText resync_frame(std::uint64_t missed);

async::Task<Response> live_socket_upgrade(ServerState state, Request& request);

}  // namespace corvalith::server
