// How each running feeder and worker is stopped when it leaves its table.
#include "studio/apply/apply_state.hpp"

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

NdiReceiver::~NdiReceiver() {
  if (stop) stop->store(true);
  if (thread.joinable()) thread.join();
}

NetMediaFeeder::~NetMediaFeeder() {
  if (stop) stop->store(true);
  if (wake) wake->notify();
  if (child) {
    std::function<void()> end;
    {
      std::lock_guard lock(child->lock);
      child->stopped = true;
      end = std::move(child->end_child);
    }
    if (end) end();
  }
  if (thread.joinable()) thread.join();
}

WebPageFeeder::~WebPageFeeder() {
  if (commands) commands->close();
  if (thread.joinable()) thread.join();
}

// The worker ends by itself once it sees the flag; nobody waits for it.
CutoutWorker::~CutoutWorker() {
  if (stop) stop->store(true);
}

}  // namespace corvalith::studio
