// The answer of a destination's reach test: whether it answered as a working
// destination of its kind, the time measured, the sentence for the user, and
// for SRT the latency the test advises.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "golive/direct/link_error.hpp"

namespace corvalith::golive {

struct ReachReport {
  bool ok = false;
  std::optional<std::uint32_t> rtt_ms;  // absent on every failure
  std::string message;
  std::optional<std::uint32_t> srt_latency_ms;
  bool operator==(const ReachReport&) const = default;
};
CORVALITH_JSON_RECORD(ReachReport);

// Whole milliseconds, the remainder dropped; at most 2^32 − 1.
[[nodiscard]] std::uint32_t reach_millis(std::chrono::nanoseconds duration);

[[nodiscard]] ReachReport reach_failure(std::string message);
[[nodiscard]] ReachReport reach_failure(const LinkError& error);

// The SRT latency to advise for a measured round trip: four of them, rounded up
// to 10 ms, at most 8 s; none at 120 ms or below, or when the configured
// latency already reaches it.
[[nodiscard]] std::optional<std::uint32_t> srt_latency_advice(std::chrono::microseconds rtt,
                                                              std::chrono::microseconds configured);

}  // namespace corvalith::golive
