// The rebuild policy for an output's encoder: each failure is counted over the last
// five minutes; the encoder is made again after 1, 2 or 5 s, and an output that fails
// five times in that window is given up with a reason the Studio shows.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint64_t kFailureWindowNs = 300'000'000'000;
inline constexpr std::size_t kMostOutputFailures = 4;

struct OutputFailures {
  std::deque<std::uint64_t> failed_at;  // engine clock, oldest first
  std::optional<std::uint64_t> retry_at;
};

// One more failure at `now_ns`: `retry_at` is set for a retry; the answer is the
// reason to give the output up with once it has failed too often.
[[nodiscard]] std::optional<std::string> record_output_failure(OutputFailures& failures, OutputId output,
                                                               std::uint64_t now_ns, const std::string& error);

}  // namespace corvalith::ziroraraz
