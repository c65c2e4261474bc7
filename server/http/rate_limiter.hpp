// A sliding-window log over text keys: each key keeps the times of its
// accepted hits, and a hit is refused while `limit` of them lie within the
// window. One per server counts API-key requests; one per process counts
// failed key attempts per caller address.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvalith::server {

using MonoTime = std::chrono::steady_clock::time_point;

struct RateDecision {
  bool limited = false;
  std::uint64_t limit = 0;
  // Allowed: the hits left in the window. Limited: whole seconds to wait, at least 1.
  std::uint64_t value = 0;
  friend bool operator==(const RateDecision&, const RateDecision&) = default;
};

class RateLimiter {
 public:
  // A limit of 0 is taken as 1.
  RateLimiter(std::uint64_t limit, std::chrono::nanoseconds window);

  std::uint64_t limit() const { return limit_; }
  // Records the hit when it is allowed.
  RateDecision check(std::string_view key, MonoTime now);
  // Whether the key's hits in the window reach the limit; records nothing.
  bool is_limited(std::string_view key, MonoTime now) const;
  std::size_t key_count() const;

 private:
  bool in_window(MonoTime hit, MonoTime now) const;

  std::uint64_t limit_;
  std::chrono::nanoseconds window_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::deque<MonoTime>> hits_;
};

inline constexpr std::uint64_t kApiKeyRequestLimit = 120;
inline constexpr std::uint64_t kFailedKeyAttemptLimit = 20;
inline constexpr std::chrono::seconds kRateWindow{60};

// The process-wide limiter of failed API-key attempts, keyed by caller address.
RateLimiter& failed_key_attempts();

// Whether an audit row for a rate-limited request of this key may be written
// now (at most one a minute per key); remembers the time when it says yes.
bool rate_limit_audit_due(std::string_view key_id, MonoTime now);

}  // namespace corvalith::server
