/*
 * Keeps the label state current, from the event log and from events as they arrive. An event makes
 * sure the state is filled, is tallied under the label lock and then starts a publication, which
 * in turn comes back here for the months its labels need. Store jobs are awaited outside the lock,
 * so their results go in under a later hold of it.
 */
#include "engine/labels/stream_labels.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "engine/clock.hpp"
#include "engine/jobs/audience/stream_label_jobs.hpp"
#include "engine/labels/overlay_labels.hpp"

namespace corvalith::engine {
namespace {

constexpr base::LogTarget kLog{"corvalith_engine::labels"};

bool is_reversal(const core::Event& e) { return std::holds_alternative<core::EventKind::Reversal>(e.kind); }

}  // namespace

async::Task<void> hydrate_stream_labels(Engine& engine) {
  const std::int64_t now = engine.clock().now_unix_ms();
  const auto utc_month = core::local_month_bounds(now, 0);
  auto job = hydrate_labels_job(engine, utc_month);
  auto loaded = co_await std::move(job);
  if (!loaded) {
    base::log_warn(kLog, "couldn't hydrate local stream labels from store err={}", to_text(loaded.error()));
    co_return;
  }
  engine.labels().guarded.update([&](LabelState& s) {
    // The session's tally is left alone: the fill replaces only what it read from the log.
    s.state.latest = std::move(loaded->latest);
    s.state.all_time = std::move(loaded->all_time);
    s.state.months.insert_or_assign(core::ZoneKey{std::int32_t{0}}, core::MonthTotals{utc_month, std::move(loaded->month)});
    (void)core::train_for_config(s.state, core::kDefaultTrain, now);
    s.hydrated = true;
  });
}

async::Task<void> ensure_month_stats(Engine& engine, core::ZoneKey zone, std::int64_t now_ms) {
  const auto window = core::zone_month(zone, now_ms);
  StreamLabels& labels = engine.labels();
  // The check and the count share one hold, so no event can slip in between a month found missing
  // and the buffering for its load.
  const bool held = labels.guarded.update([&](LabelState& s) {
    const auto it = s.state.months.find(zone);
    if (it != s.state.months.end() && it->second.window == window) return true;
    // Events that come while the log is read are kept for the month it reads.
    s.state.pending_month_loads++;
    return false;
  });
  if (held) co_return;
  auto job = label_window_job(engine, window.start, window.end);
  auto loaded = co_await std::move(job);
  labels.guarded.update([&](LabelState& s) {
    if (loaded) core::fill_month_stats(s.state, zone, window, std::move(loaded->stats), loaded->newest_seq);
    // Counted down after a failed load too, or the buffer would never be cleared. It serves all
    // loads: with two running, the first to end leaves 1 and keeps the events for the second.
    if (s.state.pending_month_loads > 0) s.state.pending_month_loads--;
    if (s.state.pending_month_loads == 0) s.state.buffered.clear();
  });
}

async::Task<void> record_label_event(Engine& engine, core::Event event) {
  StreamLabels& labels = engine.labels();
  // Taken before the fill, which sets the flag: it tells below whether the log's totals already
  // include this event.
  const bool was_hydrated = labels.guarded.read([](const LabelState& s) { return s.hydrated; });
  if (!was_hydrated) {
    auto hydrating = hydrate_stream_labels(engine);
    co_await std::move(hydrating);
  }
  const std::int64_t now = engine.clock().now_unix_ms();
  const bool reload_latest_tip = labels.guarded.update([&](LabelState& s) {
    if (event.origin == core::EventOrigin::Test) return false;
    if (was_hydrated) {
      core::tally_label_event(s.state, event, now);
      return is_reversal(event) && !s.state.latest.latest_tip;
    }
    // The fill just read the log, which holds this event: only what the log
    // doesn't give is counted here.
    core::tally_event_into_stats(s.state.session, event);
    for (auto& [config, train] : s.state.trains) core::train_add_event(train, event, now);
    return false;
  });
  if (reload_latest_tip) {
    auto job = latest_label_events_job(engine);
    auto latest = co_await std::move(job);
    if (latest) {
      // Only the tip is replaced, so the other latest supporters keep what events have set since.
      labels.guarded.update([&](LabelState& s) { s.state.latest.latest_tip = std::move(latest->latest_tip); });
    }
  }
  auto publishing = publish_overlay_labels(engine);
  co_await std::move(publishing);
}

void reset_stream_labels(Engine& engine) {
  // After the swap this holds the old tally, which is freed once the lock is released.
  core::LabelStats fresh;
  engine.labels().guarded.update([&](LabelState& s) { std::swap(s.state.session, fresh); });
}

}  // namespace corvalith::engine
