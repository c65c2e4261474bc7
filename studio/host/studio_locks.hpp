// The engine-wide asynchronous locks that guard the Studio's outputs, encoders and
// collection changes while a holder waits on the window's thread. Every holder takes
// them in ONE order, the order of this enumeration, and releases them in reverse:
//
//   golive           go-live changes and reconcile
//   outputs          starting and stopping the Studio's outputs; every stream switch
//   stream_switch    switching the stream on or off
//   encoder          encoder benchmark, profile switches, the settings rollback
//   studio_change    changes of the Studio library and settings
//   studio_switch    starting the Studio's encoders; library switches (always last)
//
// A holder keeps a LockChain for the locks it holds and takes each through it. Taking
// a lock at or below one already held is a fault of the program: in debug builds it
// stops the program at once with the two names, so a wrong order fails the first
// time it runs instead of deadlocking one day; release builds log it as an error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"

namespace corvalith::studio {

enum class StudioLock : std::uint8_t { Golive, Outputs, StreamSwitch, Encoder, StudioChange, StudioSwitch };
inline constexpr std::size_t kStudioLockCount = 6;

[[nodiscard]] std::string_view studio_lock_name(StudioLock lock);

class StudioLocks {
 public:
  StudioLocks() = default;
  // The go-live lock is the go-live loop's own, lent here so the routes and the
  // loop serialise on one mutex; it must outlive this inventory.
  explicit StudioLocks(async::Mutex& golive) : golive_(&golive) {}
  StudioLocks(const StudioLocks&) = delete;
  StudioLocks& operator=(const StudioLocks&) = delete;

  [[nodiscard]] async::Mutex& mutex(StudioLock lock) {
    if (lock == StudioLock::Golive && golive_ != nullptr) return *golive_;
    return locks_[static_cast<std::size_t>(lock)];
  }

 private:
  std::array<async::Mutex, kStudioLockCount> locks_;
  async::Mutex* golive_ = nullptr;
};

// The locks one holder has, taken in the inventory's order; dropping it releases
// them newest first.
class LockChain {
 public:
  explicit LockChain(StudioLocks& locks) : locks_(locks) {}
  LockChain(const LockChain&) = delete;
  LockChain& operator=(const LockChain&) = delete;
  ~LockChain() { release_all(); }

  // Waits for the lock; fails the order check when one at or after it is held.
  async::Task<void> take(StudioLock lock);
  // Releases the newest lock, which must be `lock`.
  void release(StudioLock lock);
  void release_all();

  [[nodiscard]] bool holds(StudioLock lock) const;
  // The newest lock held.
  [[nodiscard]] std::optional<StudioLock> newest() const;

 private:
  struct Held {
    StudioLock lock;
    async::MutexGuard guard;
  };
  StudioLocks& locks_;
  std::vector<Held> held_;
};

// Whether taking `next` after `newest` keeps the order.
[[nodiscard]] bool lock_order_allows(std::optional<StudioLock> newest, StudioLock next);

}  // namespace corvalith::studio
