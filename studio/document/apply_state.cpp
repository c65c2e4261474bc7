// How each running feeder and worker is stopped when it leaves its table.
#include "studio/document/apply_state.hpp"

namespace corvalith::studio {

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
