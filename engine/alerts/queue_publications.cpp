#include "engine/alerts/queue_publications.hpp"

namespace corvalith::engine {

std::uint64_t QueuePublications::push(QueuePublication p) {
  std::lock_guard lock(mutex_);
  items_.emplace_back(++pushed_, std::move(p));
  return pushed_;
}

std::vector<QueuePublication> QueuePublications::take_due(std::uint64_t settled, std::uint64_t& last_taken) {
  std::vector<QueuePublication> due;
  std::lock_guard lock(mutex_);
  // In change order the tickets never fall, so the first one still waiting stops the rest.
  while (!items_.empty() && items_.front().second.after <= settled) {
    last_taken = items_.front().first;
    due.push_back(std::move(items_.front().second));
    items_.pop_front();
  }
  return due;
}

async::Task<void> QueuePublications::published(std::uint64_t n) const {
  auto receiver = published_.subscribe();
  while (receiver.get() < n) {
    auto next = receiver.changed();
    if (!co_await std::move(next)) co_return;
  }
}

}  // namespace corvalith::engine
