// The engine's one bounded queue of audience events, from every producer (the
// connectors' event tasks, the engine's own tasks, tray actions, API routes) to
// the one consumer, the event pipeline. A full queue holds its senders back, in
// the order they began to wait; it never drops an event for being full.
//
//   if (auto sent = co_await queue.push(std::move(event)); !sent) ...  // shutting down
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "base/async/queue.hpp"
#include "core/model/event.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::size_t kEventQueueCapacity = 4096;

using EventSender = async::QueueSender<core::Event>;
using EventReceiver = async::QueueReceiver<core::Event>;

class EventQueue {
 public:
  explicit EventQueue(std::size_t capacity = kEventQueueCapacity);
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Waits for a place; fails at once with "the engine is shutting down" once the
  // consumer has gone or the queue was closed (the event is dropped then).
  [[nodiscard]] async::Task<EngineResult<void>> push(core::Event event);

  // A sender of its own, for a producer task that keeps one.
  [[nodiscard]] EventSender sender() const { return tx_; }

  // The receiving side, handed once to the event pipeline; the queue closes when
  // the pipeline lets it go. Empty on a second call.
  [[nodiscard]] std::shared_ptr<EventReceiver> take_receiver();

  // Refuses every further send and hands waiting senders their refusal at once;
  // what is queued can still be taken by the pipeline.
  void close();

 private:
  EventSender tx_;
  std::mutex mutex_;
  std::shared_ptr<EventReceiver> untaken_;  // held until the pipeline takes it
  std::weak_ptr<EventReceiver> receiver_;
};

// The one way into the engine's event queue; "the engine is shutting down" once
// it has closed.
[[nodiscard]] async::Task<EngineResult<void>> push_engine_event(Engine& engine, core::Event event);

}  // namespace corvalith::engine
