// Whether the stream is live: a watched value the go-live main loop sets as
// the stream starts and stops, which tasks subscribe to. Dropped at shut-down,
// which ends every subscriber's wait.
#pragma once

#include <mutex>
#include <optional>

#include "base/async/watch.hpp"

namespace corvalith::engine {

class LiveFlag {
 public:
  LiveFlag() : pair_(async::watch<bool>(false)) {}

  void set(bool live) {
    std::lock_guard lock(mutex_);
    if (pair_) pair_->first.send(live);
  }
  [[nodiscard]] bool get() const {
    std::lock_guard lock(mutex_);
    return pair_ && pair_->first.get();
  }
  // A subscriber that has seen the present value; none after the drop.
  [[nodiscard]] std::optional<async::WatchReceiver<bool>> subscribe() const {
    std::lock_guard lock(mutex_);
    if (!pair_) return std::nullopt;
    return pair_->first.subscribe();
  }
  void drop() {
    std::optional<std::pair<async::WatchSender<bool>, async::WatchReceiver<bool>>> gone;
    std::lock_guard lock(mutex_);
    gone.swap(pair_);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::pair<async::WatchSender<bool>, async::WatchReceiver<bool>>> pair_;
};

}  // namespace corvalith::engine
