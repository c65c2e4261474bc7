/*
 * Splits one bounded queue into a sender, kept as long as the object lives, and a receiver, held
 * only until it is taken. The mutex guards the handover of the receiver against close. Afterwards
 * only a weak pointer is left here, so the taker alone decides how long the receiver lives.
 */
#include "engine/events/event_queue.hpp"

#include <string>
#include <utility>

#include "engine/engine.hpp"

namespace corvalith::engine {

EventQueue::EventQueue(std::size_t capacity) {
  auto [tx, rx] = async::bounded_queue<core::Event>(capacity);
  tx_ = std::move(tx);
  untaken_ = std::make_shared<EventReceiver>(std::move(rx));
  receiver_ = untaken_;
}

async::Task<EngineResult<void>> EventQueue::push(core::Event event) {
  auto sending = tx_.send(std::move(event));
  auto sent = co_await std::move(sending);
  if (!sent) co_return std::unexpected(EngineError::unavailable(std::string(kShuttingDown)));
  co_return EngineResult<void>{};
}

std::shared_ptr<EventReceiver> EventQueue::take_receiver() {
  std::lock_guard lock(mutex_);
  // Moving leaves the member null, which gives a second call its empty answer.
  return std::move(untaken_);
}

void EventQueue::close() {
  std::shared_ptr<EventReceiver> rx;
  {
    std::lock_guard lock(mutex_);
    rx = receiver_.lock();
  }
  // Closed outside the lock; the local pointer keeps the receiver alive even if its taker lets go
  // meanwhile. If it is gone already, there is nothing to close.
  if (rx) rx->close();
}

async::Task<EngineResult<void>> push_engine_event(Engine& engine, core::Event event) {
  auto pushing = engine.events().push(std::move(event));
  co_return co_await std::move(pushing);
}

}  // namespace corvalith::engine
