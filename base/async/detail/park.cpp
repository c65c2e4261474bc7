#include "base/async/detail/park.hpp"

#include <utility>

#include <boost/asio/append.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/defer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

namespace corvalith::async::detail {

using boost::system::error_code;

struct ParkedHandler {
  explicit ParkedHandler(Executor e) : executor(std::move(e)) {}
  virtual ~ParkedHandler() = default;
  // Resumes the waiter with `ec` and deletes this.
  virtual void resume(error_code ec) = 0;

  Executor executor;  // the waiter's own
  ParkedHandler* next = nullptr;
};

namespace {

template <typename Handler>
struct Parked final : ParkedHandler {
  explicit Parked(Handler h)
      : ParkedHandler(asio::get_associated_executor(h)), handler(std::move(h)) {}

  // On the waiter's own executor (its strand), never inline on the granting thread. Deferred:
  // a worker that wakes a task runs it itself after its current step instead of waking
  // another thread for it, which keeps hand-offs between tasks cheap.
  void resume(error_code ec) override {
    Handler h = std::move(handler);
    delete this;
    auto executor = asio::get_associated_executor(h);
    asio::defer(executor, asio::append(std::move(h), ec));
  }

  Handler handler;
};

void resume(ParkedHandler* parked, error_code ec) { parked->resume(ec); }

}  // namespace

WaitList::~WaitList() {
  while (WaitNode* node = head_) {
    remove(*node);
    node->done = true;
    // Destroying the handler destroys the parked coroutine together with its node.
    delete std::exchange(node->handler, nullptr);
  }
}

void WaitList::push_back(WaitNode& node) {
  node.prev = tail_;
  node.next = nullptr;
  if (tail_ != nullptr) {
    tail_->next = &node;
  } else {
    head_ = &node;
  }
  tail_ = &node;
  node.linked = true;
}

void WaitList::remove(WaitNode& node) {
  if (!node.linked) return;
  if (node.prev != nullptr) {
    node.prev->next = node.next;
  } else {
    head_ = node.next;
  }
  if (node.next != nullptr) {
    node.next->prev = node.prev;
  } else {
    tail_ = node.prev;
  }
  node.prev = node.next = nullptr;
  node.linked = false;
}

namespace {

// The context under a waiter's strand: the batch below must not queue behind that strand.
Executor context_executor(const Executor& executor) {
  using IoExecutor = asio::io_context::executor_type;
  if (const auto* s = executor.target<asio::strand<IoExecutor>>()) return s->get_inner_executor();
  if (const auto* s = executor.target<asio::strand<Executor>>()) return s->get_inner_executor();
  return executor;
}

// Several waiters woken at once (a broadcast's receivers) are resumed from one posted step,
// so a sender outside the runtime wakes one worker, not one per waiter.
class Batch {
 public:
  explicit Batch(ParkedHandler* head) : head_(head) {}
  Batch(Batch&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}
  Batch& operator=(Batch&&) = delete;
  ~Batch() {
    // Never run (the runtime shut down): the waiters go with it.
    while (ParkedHandler* parked = head_) {
      head_ = parked->next;
      delete parked;
    }
  }

  void operator()() {
    while (ParkedHandler* parked = head_) {
      head_ = parked->next;
      parked->resume({});
    }
  }

 private:
  ParkedHandler* head_;
};

}  // namespace

Wakeups::~Wakeups() {
  if (head_ == nullptr) return;
  if (head_ == tail_) {
    resume(head_, {});
    return;
  }
  asio::post(context_executor(head_->executor), Batch(head_));
}

void Wakeups::add(ParkedHandler* handler) {
  handler->next = nullptr;
  if (tail_ != nullptr) {
    tail_->next = handler;
  } else {
    head_ = handler;
  }
  tail_ = handler;
}

void finish(WaitList& list, WaitNode& node, Wake wake, Wakeups& out) {
  list.remove(node);
  node.done = true;
  node.wake = wake;
  if (ParkedHandler* handler = std::exchange(node.handler, nullptr)) out.add(handler);
}

void finish_all(WaitList& list, Wake wake, Wakeups& out) {
  while (WaitNode* node = list.front()) finish(list, *node, wake, out);
}

Task<Wake> park(std::shared_ptr<void> keep, std::mutex& mutex, WaitList& list, WaitNode& node) {
  co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(error_code)>(
      [&](auto handler) {
        auto slot = asio::get_associated_cancellation_slot(handler);
        std::unique_lock lock(mutex);
        if (node.done) {
          // Granted between linking and parking.
          lock.unlock();
          resume(new Parked<decltype(handler)>(std::move(handler)), error_code{});
          return;
        }
        node.handler = new Parked<decltype(handler)>(std::move(handler));
        if (slot.is_connected()) {
          // Emitted on the waiter's strand; the slot is cleared when the waiter resumes,
          // so the node is alive whenever this runs.
          slot.assign([keep = std::move(keep), &mutex, &list, &node](asio::cancellation_type) {
            ParkedHandler* parked = nullptr;
            {
              std::lock_guard guard(mutex);
              if (!node.linked) return;
              list.remove(node);
              node.done = true;
              parked = std::exchange(node.handler, nullptr);
            }
            if (parked != nullptr) resume(parked, asio::error::operation_aborted);
          });
        }
      },
      asio::use_awaitable);
  co_return node.wake;
}

}  // namespace corvalith::async::detail
