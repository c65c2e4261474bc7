// The alert dispatcher: the engine task that moves the alert queue forward in
// time (ends the alert on screen at its deadline, keeps the gap, drops alerts
// that waited too long, starts the next), and the queue operations of the
// routes, the tray, panic mode and the overlays, each one change step.
#pragma once

#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// The longest the dispatcher sleeps without looking at the queue.
inline constexpr std::int64_t kDispatcherLongestWaitMs = 30'000;

// When the dispatcher must look next: the playing alert's deadline, else
// `next_at` when an alert waits on a running queue; none when idle.
[[nodiscard]] std::optional<std::int64_t> dispatcher_wake_time(const core::AlertQueue& q);

// One pass: advance the queue at the clock's time, through the change step.
[[nodiscard]] async::Task<void> run_dispatcher_pass(Engine& engine);

// Never returns; started once by the engine start-up after the queue is loaded.
[[nodiscard]] async::Task<void> run_alert_dispatcher(EngineRef engine);

// Sets `paused`; nothing is saved or sent when it was set already.
[[nodiscard]] async::Task<core::AlertQueueView> pause_alert_queue(Engine& engine);
// Clears `paused` and advances the queue at once (overdue alerts end, stale
// ones fold, the next starts when the gap allows), then wakes the dispatcher.
[[nodiscard]] async::Task<core::AlertQueueView> resume_alert_queue(Engine& engine);
// Under the speech gate: sets `muted` without advancing the queue, then
// empties the chat speech queue (muting) or wakes the speech task (unmuting).
[[nodiscard]] async::Task<core::AlertQueueView> set_alert_queue_muted(Engine& engine, bool muted);
// Ends the playing alert (the gap starts now), then wakes the dispatcher even
// when nothing played; the waiting alerts keep their order.
[[nodiscard]] async::Task<core::AlertQueueView> skip_current_alert(Engine& engine);
// Drops every waiting alert without an overlay frame; the playing one plays on.
[[nodiscard]] async::Task<core::AlertQueueView> clear_waiting_alerts(Engine& engine);
// The tray's "Pause or resume alerts": reads `paused`, then flips it.
[[nodiscard]] async::Task<void> toggle_alert_pause(EngineRef engine);

// An overlay's word on the playing alert: it shows it now (the deadline
// restarts once from now) or it has finished (the gap starts now). Either
// wakes the dispatcher; another alert's id changes nothing.
[[nodiscard]] async::Task<core::AlertQueueView> alert_shown_on_overlay(Engine& engine, std::string alert_id);
[[nodiscard]] async::Task<core::AlertQueueView> alert_finished_on_overlay(Engine& engine, std::string alert_id);

// The speech of a queued alert: synthesized, then attached to the alert while
// it still waits; a clip that finds no waiting alert is deleted again.
[[nodiscard]] async::Task<void> speak_queued_alert(EngineRef engine, std::string alert_id, std::string tts_text);

}  // namespace corvalith::engine
