#include "engine/alerts/change_alert_queue.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/overload.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/bus/alert_frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/alerts/alert_queue.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::dispatcher"};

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

}  // namespace

async::Task<core::AlertQueueView> change_alert_queue(Engine& engine, QueueOperation operation) {
  AlertQueueService& alerts = engine.alerts();
  auto locking = alerts.lock();
  LockedAlertQueue locked = co_await std::move(locking);
  core::AlertQueue& queue = locked.queue();

  const core::AlertQueue before = queue;
  const std::vector<std::string> before_media = core::queued_speech_media(queue);
  const std::int64_t now = engine.clock().now_unix_ms();
  const core::QueueEffects steps = operation(queue, now);
  const bool changed = queue != before;

  std::vector<std::string> removed;
  if (changed && !before_media.empty()) removed = core::speech_media_released(before_media, core::queued_speech_media(queue));
  if (changed) {
    auto save = run_blocking(engine, [copy = queue](store::Database& db) { return store::save_alert_queue(db, copy); });
    if (auto saved = co_await std::move(save); !saved) {
      base::log_error(kLog, "couldn't save the alert queue err={}", to_text(saved.error()));
    }
  }
  core::AlertQueueView view = core::snapshot_alert_queue(queue);
  locked.unlock();

  for (const auto& step : steps) publish_effect(engine, step);
  if (changed) engine.bus().publish_live(build_queue_frame(view));
  if (!removed.empty()) {
    // A clip that is gone already, or a job that never ran, is left as it is.
    auto clean = run_blocking(engine, [removed = std::move(removed)](store::Database& db) {
      for (const auto& id : removed) (void)store::delete_media(db, id);
      return store::StoreStatus{};
    });
    (void)co_await std::move(clean);
  }
  co_return view;
}

async::Task<core::AlertQueueView> alert_queue_view(Engine& engine) {
  auto locking = engine.alerts().lock();
  LockedAlertQueue locked = co_await std::move(locking);
  co_return core::snapshot_alert_queue(locked.queue());
}

}  // namespace corvalith::engine
