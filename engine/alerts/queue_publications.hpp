// What the alert queue's changes have to publish (their steps, the "queue" frame,
// the speech clips they let go), held until the save that covers each change has
// ended, then published strictly in the order of the changes. A change that saved
// nothing still waits for the saves before it, so no frame overtakes another.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "base/async/watch.hpp"
#include "core/alerts/playing/alert_queue.hpp"
#include "engine/bus/frames.hpp"

namespace corvalith::engine {

struct QueuePublication {
  std::uint64_t after = 0;  // the save ticket it waits for; 0: none
  core::QueueEffects steps;
  FrameText frame;                   // the "queue" frame when the queue changed
  std::vector<std::string> removed;  // speech clips no alert holds any more
};

class QueuePublications {
 public:
  // Under the queue lock, so numbers follow the changes: the publication's number.
  std::uint64_t push(QueuePublication p);
  // The publications whose save has ended (`settled` the last ended ticket), in order.
  [[nodiscard]] std::vector<QueuePublication> take_due(std::uint64_t settled, std::uint64_t& last_taken);
  void mark_published(std::uint64_t through) { published_.send(through); }
  // Until publication `n` has gone out.
  [[nodiscard]] async::Task<void> published(std::uint64_t n) const;
  // Held while publishing, so that two publishers never interleave.
  [[nodiscard]] std::mutex& order() { return order_; }

 private:
  std::mutex mutex_;
  std::deque<std::pair<std::uint64_t, QueuePublication>> items_;
  std::uint64_t pushed_ = 0;
  std::mutex order_;
  async::WatchSender<std::uint64_t> published_ = async::watch<std::uint64_t>(0).first;
};

}  // namespace corvalith::engine
