// One attempt of an SRT or SRTLA destination: the connection (once more with
// a latency fitted to the measured round trip, for a caller without its own
// latency), the stream as MPEG-TS in 1,316-byte messages, and the link's
// figures read once a second.
#pragma once

#include <chrono>
#include <optional>

#include "base/async/task.hpp"
#include "golive/direct/direct_outcome.hpp"
#include "golive/srt/srt_connection.hpp"
#include "golive/status_updates.hpp"

namespace corvalith::golive {

// Four round trips rounded up to 10 ms, at most 8 s; none at 120 ms or less
// (the connection's own latency stays).
[[nodiscard]] std::optional<std::chrono::milliseconds> srt_latency_from_rtt(std::chrono::microseconds rtt);

// The link figures of one second from two readings of the cumulative counters.
[[nodiscard]] LinkStats srt_link_stats(const SrtSocket::Stats& previous, const SrtSocket::Stats& now);

async::Task<DirectOutcome> run_srt_attempt(const DirectDestination& destination, MediaHub& hub, StatusWriter& status,
                                           std::uint64_t generation);

}  // namespace corvalith::golive
