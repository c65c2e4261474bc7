/*
 * Keeps a queue of failure times and turns its length into the next wait or a final reason. The
 * caller holds the state and passes in the clock, so nothing here sleeps or restarts an encoder by
 * itself.
 */
#include "ziroraraz/encode/output_failures.hpp"

#include <fmt/core.h>

#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};

}  // namespace

std::optional<std::string> record_output_failure(OutputFailures& failures, OutputId output, std::uint64_t now_ns,
                                                 const std::string& error) {
  // The first comparison guards the unsigned subtraction, which would wrap if now_ns were earlier
  // than the stored time. An entry exactly 300 s old stays.
  while (!failures.failed_at.empty() && now_ns > failures.failed_at.front() &&
         now_ns - failures.failed_at.front() > kFailureWindowNs) {
    failures.failed_at.pop_front();
  }
  failures.failed_at.push_back(now_ns);
  const auto n = failures.failed_at.size();
  if (n <= kMostOutputFailures) {
    const std::uint64_t wait_ms = n == 1 ? 1000 : n == 2 ? 2000 : 5000;
    failures.retry_at = now_ns + wait_ms * 1'000'000;
    base::log_error(kTarget, "an output's encoder failed; making it again output={} failure={} wait_ms={} error={}",
                    output, n, wait_ms, error);
    return std::nullopt;
  }
  failures.retry_at.reset();
  base::log_error(kTarget, "an output keeps failing; giving up on it output={} failures={} error={}", output, n, error);
  return fmt::format("it kept failing ({} times in 5 minutes): {}", n, error);
}

}  // namespace corvalith::ziroraraz
