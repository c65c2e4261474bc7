// How the primitives park a waiting coroutine. A primitive keeps its waiters in a
// WaitList under its own mutex; a waiter links a WaitNode (living in its own coroutine
// frame) under that mutex, releases it and then parks. Whoever grants what it waits for
// unlinks the node under the mutex and collects its handler in a Wakeups, which resumes
// the handlers once the mutex is released. Cancellation unlinks the node and unwinds the
// waiter with operation_aborted.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "base/async/task.hpp"

namespace corvalith::async::detail {

enum class Wake : std::uint8_t { Granted, Closed };

// The parked coroutine's completion handler; opaque outside park.cpp.
struct ParkedHandler;

// Every field is guarded by the owning primitive's mutex.
struct WaitNode {
  WaitNode* prev = nullptr;
  WaitNode* next = nullptr;
  bool linked = false;
  bool done = false;
  Wake wake = Wake::Granted;
  ParkedHandler* handler = nullptr;
};

// First-in, first-out list of parked nodes; not thread-safe by itself.
class WaitList {
 public:
  WaitList() = default;
  WaitList(const WaitList&) = delete;
  WaitList& operator=(const WaitList&) = delete;
  // Destroys the coroutines still parked here: their primitive is going away.
  ~WaitList();

  bool empty() const { return head_ == nullptr; }
  WaitNode* front() const { return head_; }
  void push_back(WaitNode& node);
  void remove(WaitNode& node);

 private:
  WaitNode* head_ = nullptr;
  WaitNode* tail_ = nullptr;
};

// Handlers to resume after the primitive's mutex is released. Declare it before the lock
// guard so that it is destroyed (and resumes) after the guard has unlocked.
class Wakeups {
 public:
  Wakeups() = default;
  Wakeups(const Wakeups&) = delete;
  Wakeups& operator=(const Wakeups&) = delete;
  ~Wakeups();

  void add(ParkedHandler* handler);

 private:
  ParkedHandler* head_ = nullptr;
  ParkedHandler* tail_ = nullptr;
};

// With the owner's mutex held: unlinks `node` and ends its wait with `wake`.
void finish(WaitList& list, WaitNode& node, Wake wake, Wakeups& out);
// With the owner's mutex held: ends every wait of `list` with `wake`, in order.
void finish_all(WaitList& list, Wake wake, Wakeups& out);

// Parks the calling coroutine on `node`, which the caller linked into `list` while holding
// `mutex` and has since released. Returns how the wait ended. `keep` holds the owner alive
// for as long as a cancellation could still reach the node.
Task<Wake> park(std::shared_ptr<void> keep, std::mutex& mutex, WaitList& list, WaitNode& node);

}  // namespace corvalith::async::detail
