/*
 * Keeps the latest failure times of each client and reports a client as blocked while enough of
 * them lie within the window. The mutex guards the map in every public method, and the number of
 * clients is bounded.
 */
#include "engine/access/auth_limiter.hpp"

#include <algorithm>

namespace corvalith::engine {

namespace {

bool recent(AuthFailureLimiter::Clock::time_point t, AuthFailureLimiter::Clock::time_point now) {
  // A failure exactly as old as the window no longer counts.
  return now - t < kAuthFailureWindow;
}

}  // namespace

void AuthFailureLimiter::record_failure(std::string_view client, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(std::string(client));
  if (it == failures_.end()) {
    // Only a new client can grow the map, so room is made just before it is added.
    if (failures_.size() >= kAuthFailureClientsKept) forget_quiet_clients(now);
    it = failures_.emplace(std::string(client), std::deque<Clock::time_point>{}).first;
  }
  auto& times = it->second;
  // Times older than the last kAuthFailuresAllowed are dropped, as is_blocked needs no more than
  // that to decide.
  times.push_back(now);
  while (times.size() > kAuthFailuresAllowed) times.pop_front();
}

bool AuthFailureLimiter::is_blocked(std::string_view client, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(std::string(client));
  if (it == failures_.end()) return false;
  const auto& times = it->second;
  return static_cast<std::size_t>(std::count_if(times.begin(), times.end(),
                                                [&](auto t) { return recent(t, now); })) >= kAuthFailuresAllowed;
}

std::size_t AuthFailureLimiter::clients() const {
  std::lock_guard lock(mutex_);
  return failures_.size();
}

// The caller must hold mutex_, as record_failure does.
void AuthFailureLimiter::forget_quiet_clients(Clock::time_point now) {
  // Times are appended in call order, so the last one stands for the whole list. Empty lists go
  // too, which keeps back() valid in the search below.
  std::erase_if(failures_, [&](const auto& entry) { return entry.second.empty() || !recent(entry.second.back(), now); });
  if (failures_.size() < kAuthFailureClientsKept) return;
  // Every client is still failing: the one quiet the longest makes room.
  auto quietest = std::min_element(failures_.begin(), failures_.end(),
                                   [](const auto& a, const auto& b) { return a.second.back() < b.second.back(); });
  failures_.erase(quietest);
}

AuthFailureLimiter& auth_failure_limiter() {
  // Created on the first call, once even with several threads, and shared by every caller.
  static AuthFailureLimiter limiter;
  return limiter;
}

}  // namespace corvalith::engine
