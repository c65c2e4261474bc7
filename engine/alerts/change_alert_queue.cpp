/*
 * Applies one operation to the alert queue under its lock and holds back what it publishes until
 * the matching save has ended. run_change compares the queue before and after, offers a save and
 * pushes a numbered publication, then unlocks. publish_settled_changes later takes the
 * publications that are due and sends them in order, whichever caller gets there first. Speech
 * clips that left the queue travel with the publication and are deleted only after it has gone
 * out.
 */
#include "engine/alerts/change_alert_queue.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/overload.hpp"
#include "engine/alerts/alert_queue_saves.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/alert_queue_texts.hpp"
#include "engine/bus/alert_frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {

namespace {

// Showing and hiding an alert each take a sequence number from the bus right before the frame is
// sent, so the numbers follow the order of the steps. A folded step sends only a count, not the
// ids.
void publish_effect(Engine& engine, const core::QueueEffect& step) {
  LiveBus& bus = engine.bus();
  std::visit(base::Overload{
                 [&](const core::QueueEffect::Show& s) {
                   const std::uint64_t seq = bus.take_seq();
                   bus.send_overlay(build_alert_frame(seq, s.alert));
                 },
                 [&](const core::QueueEffect::Hide& h) {
                   const std::uint64_t seq = bus.take_seq();
                   bus.send_overlay(build_alert_hide_frame(seq, h.alert_id));
                 },
                 [&](const core::QueueEffect::Folded& f) { bus.publish_live(build_folded_notice(f.alert_ids.size())); },
             },
             step);
}

// The scalars of the queue; the alerts are compared through their texts.
struct QueueSettings {
  core::QueueTuning tuning;
  bool paused = false;
  bool muted = false;
  std::int64_t next_at = 0;
  bool operator==(const QueueSettings&) const = default;
};

QueueSettings settings_of(const core::AlertQueue& q) { return {q.tuning, q.paused, q.muted, q.next_at}; }

// `wait`: until what the change publishes has gone out.
async::Task<void> run_change(Engine& engine, QueueOperation operation, std::optional<core::AlertQueueView>* view,
                             bool wait) {
  AlertQueueService& alerts = engine.alerts();
  auto locking = alerts.lock();
  LockedAlertQueue locked = co_await std::move(locking);
  core::AlertQueue& queue = locked.queue();
  AlertQueueTexts& texts = locked.texts();

  // The texts must match the queue before the operation runs. Otherwise the refresh after it would
  // be the first one and report a change whatever the operation did.
  if (!texts.ready()) (void)texts.refresh(queue);
  const QueueSettings before = settings_of(queue);
  // Noted now because the operation edits the queue in place, leaving nothing to compare with
  // afterwards.
  const std::vector<std::string> before_media = core::queued_speech_media(queue);
  // Read once the lock is held, so time spent waiting for it doesn't make the operation work with
  // an old clock.
  const std::int64_t now = engine.clock().now_unix_ms();
  core::QueueEffects steps = operation(queue, now);
  const bool alerts_changed = texts.refresh(queue);
  // Either half is enough. A pause alone leaves the alerts as they were but differs in paused, so
  // it is still saved and sent.
  const bool changed = alerts_changed || settings_of(queue) != before;

  std::optional<std::uint64_t> number;
  if (changed) {
    QueuePublication publication;
    // When only flags changed, or no clip was held before, no clip can have left the queue.
    if (alerts_changed && !before_media.empty()) {
      publication.removed = core::speech_media_released(before_media, core::queued_speech_media(queue));
    }
    // Handed over under the lock, so the newest document is always the last change's.
    publication.after = save_alert_queue_latest(
        engine, [snapshot = texts.snapshot(queue)] { return snapshot.document(); }, core::queued_speech_media(queue));
    publication.steps = std::move(steps);
    // Written under the lock, so the frame shows the queue as this change left it even if it goes
    // out after later changes were made.
    publication.frame = texts.queue_frame(queue);
    number = alerts.publications().push(std::move(publication));
  } else if (!steps.empty()) {
    // Nothing to save, but its steps wait behind those of earlier changes.
    number = alerts.publications().push(QueuePublication{alerts.saves()->last_offered(), std::move(steps), {}, {}});
  }
  if (view != nullptr) *view = core::snapshot_alert_queue(queue);
  // Sending, deleting and waiting for the save all happen without the lock, so a slow write
  // doesn't hold up the next change.
  locked.unlock();
  // Neither a change nor a step: there is no publication to wait for.
  if (!number) co_return;

  // Nothing of the change goes out before the stored queue holds it; the queue's
  // writer publishes it after the write, unless it is due already.
  auto releasing = delete_released_clips(engine, publish_settled_changes(engine));
  co_await std::move(releasing);
  if (wait) {
    auto publishing = alerts.publications().published(*number);
    co_await std::move(publishing);
  }
}

}  // namespace

async::Task<core::AlertQueueView> change_alert_queue(Engine& engine, QueueOperation operation) {
  std::optional<core::AlertQueueView> view;
  auto change = run_change(engine, std::move(operation), &view, true);
  // The view lives in this coroutine's frame while run_change writes to it, and it is filled
  // before either way out of run_change, so it can be dereferenced below.
  co_await std::move(change);
  co_return std::move(*view);
}

async::Task<void> apply_alert_queue_change(Engine& engine, QueueOperation operation) {
  return run_change(engine, std::move(operation), nullptr, false);
}

async::Task<core::AlertQueueView> alert_queue_view(Engine& engine) {
  auto locking = engine.alerts().lock();
  LockedAlertQueue locked = co_await std::move(locking);
  co_return core::snapshot_alert_queue(locked.queue());
}

std::vector<std::string> publish_settled_changes(Engine& engine) {
  QueuePublications& publications = engine.alerts().publications();
  std::vector<std::string> removed;
  // Held from taking the due changes until they are marked, so two callers can't mix their batches
  // and send a later change ahead of an earlier one.
  std::lock_guard order(publications.order());
  std::uint64_t last = 0;
  auto due = publications.take_due(engine.alerts().saves()->settled(), last);
  if (due.empty()) return removed;
  for (auto& p : due) {
    for (const auto& step : p.steps) publish_effect(engine, step);
    // A publication that carries only steps has no frame, as the queue it would show hasn't
    // changed.
    if (p.frame) engine.bus().publish_live(std::move(p.frame));
    removed.insert(removed.end(), p.removed.begin(), p.removed.end());
  }
  // Marked last, so a caller waiting for its number goes on only when its steps and frame have
  // been handed to the bus.
  publications.mark_published(last);
  return removed;
}

async::Task<void> delete_released_clips(Engine& engine, std::vector<std::string> clips) {
  if (clips.empty()) co_return;
  // A clip that is gone already, or a job that never ran, is left as it is.
  auto clean = run_blocking(engine, [clips = std::move(clips)](store::Database& db) {
    // Each result is dropped, so one clip that can't be deleted doesn't keep the rest from being
    // tried.
    for (const auto& id : clips) (void)store::delete_media(db, id);
    return store::StoreStatus{};
  });
  (void)co_await std::move(clean);
}

}  // namespace corvalith::engine
