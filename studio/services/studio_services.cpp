// The queue of settings a web page feeder reads, closed when the feeder goes.
#include "studio/services/studio_services.hpp"

namespace corvalith::studio {

bool WebPageChannel::send(WebPageConfig config) {
  std::lock_guard lock(lock_);
  if (closed_) return false;
  queue_.push_back(std::move(config));
  ready_.notify_one();
  return true;
}

std::optional<WebPageConfig> WebPageChannel::receive() {
  std::unique_lock lock(lock_);
  ready_.wait(lock, [&] { return closed_ || !queue_.empty(); });
  if (queue_.empty()) return std::nullopt;
  auto next = std::move(queue_.front());
  queue_.pop_front();
  return next;
}

void WebPageChannel::close() {
  std::lock_guard lock(lock_);
  closed_ = true;
  ready_.notify_all();
}

}  // namespace corvalith::studio
