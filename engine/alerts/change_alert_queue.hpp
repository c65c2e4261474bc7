// The one change step of the alert queue, through which the alert decision's
// enqueue, the dispatcher's clock, pause, resume and mute, the speech task and
// the overlays' acknowledgements all go: lock, apply, compare, save, snapshot,
// unlock, publish the steps, clean up the speech clips no alert holds any more.
// The save is handed to the queue's writer (newest first); what the change
// publishes waits for it.
//
//   auto view = co_await change_alert_queue(engine, [](core::AlertQueue& q, std::int64_t) {
//     q.paused = true;
//     return core::QueueEffects{};
//   });
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/alerts/playing/alert_queue.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"

namespace corvalith::engine {

class Engine;

// Changes the locked queue in place at the given time (Unix ms) and answers
// the steps to publish, in order. It may report back through what it captured.
using QueueOperation = std::move_only_function<core::QueueEffects(core::AlertQueue&, std::int64_t now_ms)>;

// Saves the queue when it changed ("couldn't save the alert queue" when that
// fails; memory keeps the change, the next save or the quit writes it); once the
// save is written, publishes the steps ("alert", "alert_hide", the "alerts-folded"
// notice), then the "queue" frame when it changed, and deletes the speech clips
// that left the queue; then answers. Never fails.
[[nodiscard]] async::Task<core::AlertQueueView> change_alert_queue(Engine& engine, QueueOperation operation);

// The same step for callers that don't read the view: it returns once the change
// is made, and what it publishes goes out, in order, when its save is written.
[[nodiscard]] async::Task<void> apply_alert_queue_change(Engine& engine, QueueOperation operation);

// The view under the lock; changes nothing.
[[nodiscard]] async::Task<core::AlertQueueView> alert_queue_view(Engine& engine);

// Publishes, in change order, the changes whose saves have ended; answers the
// speech clips they let go, for delete_released_clips.
[[nodiscard]] std::vector<std::string> publish_settled_changes(Engine& engine);
[[nodiscard]] async::Task<void> delete_released_clips(Engine& engine, std::vector<std::string> clips);

}  // namespace corvalith::engine
