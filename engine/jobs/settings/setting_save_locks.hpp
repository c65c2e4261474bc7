// One asynchronous lock per settings key. A save, or a read-change-save, of one
// key holds its key's lock from before its job is spawned until the job has
// ended, so saves of one key commit in the order they were asked for and a
// change is never made to a copy that another save is about to replace.
// Saves of different keys do not wait for each other.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/async/semaphore.hpp"

namespace corvalith::engine {

class SettingSaveLocks {
 public:
  [[nodiscard]] async::Task<async::MutexGuard> lock(std::string_view key);

 private:
  std::mutex mutex_;
  // Never erased: there is one entry per key the program knows, and a guard
  // must not outlive its mutex.
  std::map<std::string, std::unique_ptr<async::Mutex>, std::less<>> by_key_;
};

}  // namespace corvalith::engine
