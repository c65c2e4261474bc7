// The limiter of failed API-key sign-ins: a client with 20 or more failures in
// the last 60 seconds is refused ("Too many tries. Wait a moment.") until its
// older failures age out. One limiter for the whole process, made on first use.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvalith::engine {

inline constexpr std::size_t kAuthFailuresAllowed = 20;
inline constexpr std::chrono::seconds kAuthFailureWindow{60};
// Clients remembered at once; a flood of addresses can't grow it further.
inline constexpr std::size_t kAuthFailureClientsKept = 4096;
inline constexpr std::string_view kAuthRateLimitedCode = "rate_limited";
inline constexpr std::string_view kAuthRateLimitedMessage = "Too many tries. Wait a moment.";

class AuthFailureLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  void record_failure(std::string_view client, Clock::time_point now);
  [[nodiscard]] bool is_blocked(std::string_view client, Clock::time_point now) const;
  [[nodiscard]] std::size_t clients() const;

 private:
  void forget_quiet_clients(Clock::time_point now);

  mutable std::mutex mutex_;
  // The newest failures of each client, oldest first; 20 are all it takes.
  std::unordered_map<std::string, std::deque<Clock::time_point>> failures_;
};

AuthFailureLimiter& auth_failure_limiter();

}  // namespace corvalith::engine
