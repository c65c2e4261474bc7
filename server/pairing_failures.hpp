// Wrong pairing codes counted per caller (the client's address), so one device
// that guesses is held back without locking the owner's own browser out. The
// callers are kept in a bounded list: a caller's entry goes when its last wrong
// code is out of the window, and at the cap the caller whose last wrong code is
// oldest makes way.
#pragma once

#include <cstddef>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/http/rate_limiter.hpp"

namespace corvalith::server {

inline constexpr std::size_t kPairFailuresAllowed = 10;
inline constexpr std::chrono::seconds kPairFailureWindow{60};
inline constexpr std::size_t kMostPairFailureCallers = 1024;

class PairingFailures {
 public:
  explicit PairingFailures(std::size_t most_callers = kMostPairFailureCallers) : most_callers_(most_callers) {}

  // Whether the caller made as many wrong tries as allowed within the window.
  [[nodiscard]] bool locked(std::string_view caller, MonoTime now);
  void note_failure(std::string_view caller, MonoTime now);
  [[nodiscard]] std::size_t callers() const;

 private:
  struct Caller {
    std::string name;
    std::deque<MonoTime> failures;  // oldest first, at most the allowed count
  };
  // Drops the callers whose last wrong code left the window.
  void expire(MonoTime now);

  mutable std::mutex mutex_;
  std::list<Caller> by_last_failure_;  // oldest last failure first
  std::unordered_map<std::string, std::list<Caller>::iterator> index_;
  std::size_t most_callers_;
};

}  // namespace corvalith::server
