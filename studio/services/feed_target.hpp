// The slot through which a feeder thread pushes pictures into its engine source.
// The apply pass puts the source's current pushed-frame input into it on every
// pass, so a feeder goes on feeding after the engine made the source anew, without
// a restart; the lock is held only for the swap or the read.
#pragma once

#include <memory>
#include <mutex>

namespace corvalith::ziroraraz {
class ExternalFeed;
}

namespace corvalith::studio {

class FeedTarget {
 public:
  explicit FeedTarget(std::shared_ptr<ziroraraz::ExternalFeed> input) : input_(std::move(input)) {}
  void replace(std::shared_ptr<ziroraraz::ExternalFeed> input) {
    std::lock_guard lock(lock_);
    input_ = std::move(input);
  }
  [[nodiscard]] std::shared_ptr<ziroraraz::ExternalFeed> input() const {
    std::lock_guard lock(lock_);
    return input_;
  }

 private:
  mutable std::mutex lock_;
  std::shared_ptr<ziroraraz::ExternalFeed> input_;
};

}  // namespace corvalith::studio
