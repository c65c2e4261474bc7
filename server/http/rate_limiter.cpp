/*
 * Limits hits per key with a sliding window: each key has a queue of hit times, and a hit counts
 * until it is as old as the window. check drops expired hits, then refuses or records; is_limited
 * only looks. One mutex guards the whole map, so callers may share a limiter between threads.
 */
#include "server/http/rate_limiter.hpp"

#include <algorithm>

namespace corvalith::server {

namespace {

constexpr std::size_t kPruneAbove = 1024;

// A hit later than `now` can occur when threads read the clock before taking the lock; it counts
// as brand new instead of having a negative age.
std::chrono::nanoseconds age(MonoTime hit, MonoTime now) {
  return hit > now ? std::chrono::nanoseconds{0} : now - hit;
}

}  // namespace

// At least 1, because with a limit of 0 check would read the front of an empty queue.
RateLimiter::RateLimiter(std::uint64_t limit, std::chrono::nanoseconds window)
    : limit_(std::max<std::uint64_t>(limit, 1)), window_(window) {}

bool RateLimiter::in_window(MonoTime hit, MonoTime now) const { return age(hit, now) < window_; }

RateDecision RateLimiter::check(std::string_view key, MonoTime now) {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(std::string(key));
  if (it == hits_.end()) {
    // Pruning runs only when a new key meets a crowded map, so known keys don't pay for the scan.
    // The last recorded hit decides for its whole queue.
    if (hits_.size() > kPruneAbove) {
      std::erase_if(hits_, [&](const auto& entry) {
        return entry.second.empty() || !in_window(entry.second.back(), now);
      });
    }
    it = hits_.emplace(std::string(key), std::deque<MonoTime>{}).first;
  }
  auto& queue = it->second;
  while (!queue.empty() && !in_window(queue.front(), now)) queue.pop_front();
  // A refused call isn't recorded, so repeated tries don't lengthen the wait.
  if (queue.size() >= limit_) {
    const auto oldest = age(queue.front(), now);
    std::uint64_t wait = 1;
    if (oldest <= window_) {
      const auto left = window_ - oldest;
      // Rounded up so the caller doesn't return too early: with a 60 s window and an oldest hit
      // 12.3 s old, 47.7 s become 48.
      const auto whole = std::chrono::ceil<std::chrono::seconds>(left).count();
      wait = std::max<std::uint64_t>(static_cast<std::uint64_t>(whole), 1);
    }
    return RateDecision{true, limit_, wait};
  }
  queue.push_back(now);
  // Here the last value is the hits left, not a wait: the third hit under a limit of 5 leaves 2.
  return RateDecision{false, limit_, limit_ - std::min<std::uint64_t>(queue.size(), limit_)};
}

bool RateLimiter::is_limited(std::string_view key, MonoTime now) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(std::string(key));
  if (it == hits_.end()) return false;
  // Counts instead of popping, since expired hits may still be queued and this method is const.
  const auto count = std::count_if(it->second.begin(), it->second.end(),
                                   [&](MonoTime hit) { return in_window(hit, now); });
  return static_cast<std::uint64_t>(count) >= limit_;
}

std::size_t RateLimiter::key_count() const {
  std::lock_guard lock(mutex_);
  return hits_.size();
}

RateLimiter& failed_key_attempts() {
  static RateLimiter limiter(kFailedKeyAttemptLimit, kRateWindow);
  return limiter;
}

// True at most once per key in each kRateWindow. Only a true answer stores the time, so a steady
// stream of calls can't postpone the next one.
bool rate_limit_audit_due(std::string_view key_id, MonoTime now) {
  static std::mutex mutex;
  static std::unordered_map<std::string, MonoTime> last;
  std::lock_guard lock(mutex);
  if (last.size() > kPruneAbove) {
    std::erase_if(last, [&](const auto& entry) { return age(entry.second, now) >= kRateWindow; });
  }
  auto it = last.find(std::string(key_id));
  if (it != last.end() && age(it->second, now) < kRateWindow) return false;
  last[std::string(key_id)] = now;
  return true;
}

}  // namespace corvalith::server
