/*
 * Tracks recent wrong codes per caller in a list ordered by last failure, with a map from name to
 * list node. Asking and noting both expire stale callers from the front first, stopping at the
 * first fresh one. List and map must change together, under the mutex.
 */
#include "server/pairing_failures.hpp"

namespace corvalith::server {

void PairingFailures::expire(MonoTime now) {
  while (!by_last_failure_.empty() && now - by_last_failure_.front().failures.back() > kPairFailureWindow) {
    // The map entry goes first, because its key is read from the node that pop_front destroys.
    index_.erase(by_last_failure_.front().name);
    by_last_failure_.pop_front();
  }
}

bool PairingFailures::locked(std::string_view caller, MonoTime now) {
  std::lock_guard lock(mutex_);
  expire(now);
  const auto it = index_.find(std::string(caller));
  if (it == index_.end()) return false;
  // A caller stays while its last failure is fresh, so older ones are trimmed here: failures at 0
  // s and 50 s count as one at 61 s.
  auto& q = it->second->failures;
  while (!q.empty() && now - q.front() > kPairFailureWindow) q.pop_front();
  return q.size() >= kPairFailuresAllowed;
}

void PairingFailures::note_failure(std::string_view caller, MonoTime now) {
  std::lock_guard lock(mutex_);
  expire(now);
  std::string name(caller);
  auto it = index_.find(name);
  if (it == index_.end()) {
    while (by_last_failure_.size() >= most_callers_) {
      index_.erase(by_last_failure_.front().name);
      by_last_failure_.pop_front();
    }
    by_last_failure_.push_back(Caller{name, {}});
    it = index_.emplace(std::move(name), std::prev(by_last_failure_.end())).first;
  } else {
    // Its last failure is now the newest: to the end of the list.
    by_last_failure_.splice(by_last_failure_.end(), by_last_failure_, it->second);
  }
  auto& q = it->second->failures;
  q.push_back(now);
  if (q.size() > kPairFailuresAllowed) q.pop_front();
}

std::size_t PairingFailures::callers() const {
  std::lock_guard lock(mutex_);
  return by_last_failure_.size();
}

}  // namespace corvalith::server
