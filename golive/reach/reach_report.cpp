/*
 * Builds the parts of a reach report: its JSON form, the capped milliseconds, the failure reports
 * and the SRT latency advice. Failures given as a LinkError are turned into their sentence first
 * and then take the same path as plain text.
 */
#include "golive/reach/reach_report.hpp"

#include <algorithm>
#include <limits>

#include "base/json/form.hpp"
#include "golive/direct/srt_attempt.hpp"

namespace corvalith::golive {

// An empty optional leaves its key out instead of writing null, and a missing key reads as the
// default.
CORVALITH_JSON_RECORD_FORM(ReachReport, "ReachReport", json::field("ok", &ReachReport::ok),
                           json::field("rtt_ms", &ReachReport::rtt_ms, json::kDefault | json::kSkipNone),
                           json::field("message", &ReachReport::message),
                           json::field("srt_latency_ms", &ReachReport::srt_latency_ms,
                                       json::kDefault | json::kSkipNone));

std::uint32_t reach_millis(std::chrono::nanoseconds duration) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  if (ms <= 0) return 0;
  // Capped before narrowing, as the cast alone would wrap a longer time to a small number.
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(ms, std::numeric_limits<std::uint32_t>::max()));
}

ReachReport reach_failure(std::string message) { return ReachReport{.ok = false, .message = std::move(message)}; }

ReachReport reach_failure(const LinkError& error) { return reach_failure(format_link_error(error)); }

std::optional<std::uint32_t> srt_latency_advice(std::chrono::microseconds rtt, std::chrono::microseconds configured) {
  const auto latency = srt_latency_from_rtt(rtt);
  // Compared across units: 159,999 us configured is still below 160 ms, so 160 is advised.
  if (!latency || configured >= *latency) return std::nullopt;
  return static_cast<std::uint32_t>(latency->count());
}

}  // namespace corvalith::golive
