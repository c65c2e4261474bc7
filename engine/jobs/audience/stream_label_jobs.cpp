/*
 * Runs the reads behind the stream labels as blocking jobs against the store. Each function hands
 * run_blocking a closure that takes the database, then awaits it, so a store failure reaches the
 * caller as an engine error. Nothing is kept between calls, and time bounds are captured by value
 * so the closure owns what it reads.
 */
#include "engine/jobs/audience/stream_label_jobs.hpp"

#include <utility>

#include "base/try.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/design/overlays.hpp"
#include "store/tables/events/event_summaries.hpp"

namespace corvalith::engine {

async::Task<EngineResult<core::LatestValues>> latest_label_events_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::load_latest_label_events(db); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<LabelHydration>> hydrate_labels_job(const Engine& engine, core::MonthBounds month) {
  auto job = run_blocking(engine, [month](store::Database& db) -> store::StoreResult<LabelHydration> {
    // A failed read leaves the closure at once, so a partly filled value never gets out.
    LabelHydration out;
    CORVALITH_TRY(out.latest, store::load_latest_label_events(db));
    // Two empty bounds leave the tally open at both ends; the month's tally below passes both.
    CORVALITH_TRY(out.all_time, store::tally_support_events(db, std::nullopt, std::nullopt));
    CORVALITH_TRY(out.month, store::tally_support_events(db, month.start, month.end));
    return out;
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<LabelWindow>> label_window_job(const Engine& engine, std::int64_t start, std::int64_t end) {
  auto job = run_blocking(engine, [start, end](store::Database& db) -> store::StoreResult<LabelWindow> {
    // Tally and sequence number come from one store call and are split into the window's two
    // fields.
    CORVALITH_TRY(auto tally, store::tally_support_events_with_max_seq(db, start, end));
    return LabelWindow{std::move(tally.first), tally.second};
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::vector<core::Overlay>>> label_overlays_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::list_overlays_with_widget_kind(db, "label"); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
