/*
 * Moves the alert queue along in time and carries out the commands that act on it. A loop sleeps
 * until the next alert is due or something wakes it, then runs a pass that advances the queue.
 * Pause, resume, skip, mute, the overlays' acknowledgements and attached speech are separate
 * changes through the same change step. Those that can bring the next due time forward wake the
 * loop once their change is done, so that it doesn't sleep on by the old time.
 */
#include "engine/alerts/dispatcher.hpp"

#include <algorithm>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/saturating.hpp"
#include "core/speech/spoken_texts.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/alerts/speech_queue.hpp"
#include "engine/clock.hpp"
#include "engine/handoffs/speech.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {

// A playing alert comes first, paused or not: a pause holds back the next alert but doesn't
// stretch the current one. With a deadline of 9000 the answer is 9000 even while paused; with only
// waiting alerts, a pause gives no wake time.
std::optional<std::int64_t> dispatcher_wake_time(const core::AlertQueue& q) {
  if (q.playing) return q.playing->deadline;
  if (!q.waiting.empty() && !q.paused) return q.next_at;
  return std::nullopt;
}

async::Task<void> run_dispatcher_pass(Engine& engine) {
  return apply_alert_queue_change(engine, [](core::AlertQueue& q, std::int64_t now) {
    return core::advance_alert_queue(q, now);
  });
}

async::Task<void> run_alert_dispatcher(EngineRef engine) {
  Clock& clock = engine->clock();
  for (;;) {
    std::optional<std::int64_t> wake;
    {
      // The inner block gives the lock back before the sleep. Held any longer, it would keep every
      // change out until the loop woke up.
      auto locking = engine->alerts().lock();
      auto locked = co_await std::move(locking);
      wake = dispatcher_wake_time(locked.queue());
    }
    // Saved deadlines are outside input: the sum saturates, and a wake time
    // in the past means no wait at all.
    const std::int64_t latest = base::add_saturating(clock.now_unix_ms(), kDispatcherLongestWaitMs);
    // With a wake time of 5000 and latest at 8000 it sleeps until 5000; with 9000, or no wake time
    // at all, until 8000. A pass therefore runs now and then even when nothing is due.
    const std::int64_t until = wake ? std::min(*wake, latest) : latest;
    // Which of the two ended the wait makes no difference: the pass reads the clock itself, and
    // the next round works out the wake time afresh.
    auto waiting = async::first_of(engine->alerts().wait_for_wakeup(), clock.sleep_until_unix_ms(until));
    (void)co_await std::move(waiting);
    auto pass = run_dispatcher_pass(*engine);
    co_await std::move(pass);
  }
}

// The dispatcher isn't woken, because a pause never makes anything due sooner. At worst it runs
// one pass at the time it had already set.
async::Task<core::AlertQueueView> pause_alert_queue(Engine& engine) {
  auto change = change_alert_queue(engine, [](core::AlertQueue& q, std::int64_t) {
    q.paused = true;
    return core::QueueEffects{};
  });
  co_return co_await std::move(change);
}

async::Task<core::AlertQueueView> resume_alert_queue(Engine& engine) {
  auto change = change_alert_queue(engine, [](core::AlertQueue& q, std::int64_t now) {
    q.paused = false;
    // Advanced within the same change, so an alert that is already due needn't wait for the
    // dispatcher's next pass.
    return core::advance_alert_queue(q, now);
  });
  core::AlertQueueView view = co_await std::move(change);
  engine.alerts().wake_dispatcher();
  co_return view;
}

async::Task<core::AlertQueueView> skip_current_alert(Engine& engine) {
  auto change = change_alert_queue(engine, [](core::AlertQueue& q, std::int64_t now) {
    return core::skip_playing_alert(q, now);
  });
  core::AlertQueueView view = co_await std::move(change);
  engine.alerts().wake_dispatcher();
  co_return view;
}

async::Task<core::AlertQueueView> clear_waiting_alerts(Engine& engine) {
  auto change = change_alert_queue(engine, [](core::AlertQueue& q, std::int64_t) {
    (void)core::clear_waiting_alerts(q);
    return core::QueueEffects{};
  });
  co_return co_await std::move(change);
}

async::Task<core::AlertQueueView> set_alert_queue_muted(Engine& engine, bool muted) {
  // The gate is held until the function returns, so nobody else who takes it can act between the
  // new mute state and the clearing of the pending chat speech.
  auto gating = engine.alerts().lock_speech_gate();
  auto gate = co_await std::move(gating);
  auto change = change_alert_queue(engine, [muted](core::AlertQueue& q, std::int64_t) {
    q.muted = muted;
    return core::QueueEffects{};
  });
  core::AlertQueueView view = co_await std::move(change);
  // Only muting drops what is pending. The wake after it comes either way, so that the chat speech
  // looks at the new state.
  if (muted) {
    engine.chat_speech().update([](ChatSpeechQueue& q) { q.pending.clear(); });
  }
  engine.chat_speech().wake();
  co_return view;
}

async::Task<void> toggle_alert_pause(EngineRef engine) {
  auto reading = alert_queue_view(*engine);
  const core::AlertQueueView view = co_await std::move(reading);
  if (view.paused) {
    auto resuming = resume_alert_queue(*engine);
    (void)co_await std::move(resuming);
  } else {
    auto pausing = pause_alert_queue(*engine);
    (void)co_await std::move(pausing);
  }
}

async::Task<core::AlertQueueView> alert_shown_on_overlay(Engine& engine, std::string alert_id) {
  auto change = change_alert_queue(engine, [id = std::move(alert_id)](core::AlertQueue& q, std::int64_t now) {
    return core::acknowledge_alert_started(q, id, now);
  });
  core::AlertQueueView view = co_await std::move(change);
  // The acknowledgement may have moved the playing alert's deadline, which the sleeping dispatcher
  // read before it.
  engine.alerts().wake_dispatcher();
  co_return view;
}

async::Task<core::AlertQueueView> alert_finished_on_overlay(Engine& engine, std::string alert_id) {
  auto change = change_alert_queue(engine, [id = std::move(alert_id)](core::AlertQueue& q, std::int64_t now) {
    return core::acknowledge_alert_ended(q, id, now);
  });
  core::AlertQueueView view = co_await std::move(change);
  engine.alerts().wake_dispatcher();
  co_return view;
}

async::Task<void> speak_queued_alert(EngineRef engine, std::string alert_id, std::string tts_text) {
  // Before it plays, so that the captions never take the alert's words for the streamer's commands.
  core::remember_spoken_text(tts_text, engine->clock().now_unix_ms());
  // The alert is already queued, and no queue lock is held while its speech is made. It may be
  // gone by the time the clip is ready, which is why it is looked up again by id.
  auto synthesizing = cloud_tts_synthesize(engine, tts_text);
  std::optional<std::string> media_id = co_await std::move(synthesizing);
  // Without a clip the queue is left as it is, and the alert goes on without this speech.
  if (!media_id) co_return;
  bool attached = false;
  // Capturing by reference works because the change is awaited before these locals end. The
  // operation has run by then, so attached holds its answer when it is read below.
  auto change = apply_alert_queue_change(*engine, [&](core::AlertQueue& q, std::int64_t) {
    attached = core::attach_alert_speech(q, alert_id, *media_id);
    return core::QueueEffects{};
  });
  co_await std::move(change);
  // A clip that was never attached isn't among those the queue lets go, so the change step
  // wouldn't delete it; it has to be dropped here.
  if (!attached) {
    auto drop = run_blocking(*engine, [id = *media_id](store::Database& db) { return store::delete_media(db, id); });
    (void)co_await std::move(drop);
  }
}

}  // namespace corvalith::engine
