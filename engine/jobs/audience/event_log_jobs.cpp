/*
 * Logs events and acts on what the log already holds, with each request as one blocking job. Later
 * messages name an earlier event by platform and source id, so these jobs first turn that pair
 * into the logged event's id and then use the id to read the event or drop its speech. Goal
 * contributions are the exception: they are found by the source id itself.
 */
#include "engine/jobs/audience/event_log_jobs.hpp"

#include <utility>

#include "engine/jobs/run_blocking.hpp"
#include "store/tables/audience/goals.hpp"
#include "store/tables/events/events.hpp"
#include "store/tables/speech/tts_pending.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::optional<std::int64_t>>> log_event_job(const Engine& engine, core::Event event) {
  auto job = run_blocking(engine, [event = std::move(event)](store::Database& db) {
    return store::insert_event(db, event);
  });
  co_return co_await std::move(job);
}

// tip_refunded_job looks reversals up by this exact text, so whatever logs one must build its
// source id here, with the reason spelled "refund" or "dispute".
std::string tip_reversal_source_id(std::string_view tip_source_id, std::string_view reason) {
  std::string id(tip_source_id);
  id += '#';
  id += reason;
  return id;
}

async::Task<EngineResult<bool>> tip_refunded_job(const Engine& engine, std::string tip_source_id) {
  auto job = run_blocking(engine, [tip = std::move(tip_source_id)](store::Database& db) -> store::StoreResult<bool> {
    for (std::string_view reason : {"refund", "dispute"}) {
      // Only the Tips platform is searched: the same source id logged under another platform
      // doesn't count.
      auto found = store::find_event_id_by_source(db, core::Platform::Tips, tip_reversal_source_id(tip, reason));
      if (!found) return std::unexpected(std::move(found.error()));
      // One reversal is enough, so a logged refund ends the search before the dispute is looked
      // up.
      if (*found) return true;
    }
    return false;
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::optional<std::string>>> cancel_deleted_message_speech_job(const Engine& engine,
                                                                                       core::Platform platform,
                                                                                       std::string message_id) {
  auto job = run_blocking(engine, [platform, message_id = std::move(message_id)](
                                      store::Database& db) -> store::StoreResult<std::optional<std::string>> {
    auto found = store::find_event_id_by_source(db, platform, message_id);
    // A failed lookup and a message that isn't logged both leave here, since the answer has the
    // same type as the lookup.
    if (!found || !*found) return found;
    // Waiting speech is keyed by the event's id, not the message's, hence the lookup first.
    auto dropped = store::delete_tts_pending_by_event(db, **found);
    if (!dropped) return std::unexpected(std::move(dropped.error()));
    return found;
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<ReversedContributions>> reverse_goal_contributions_job(const Engine& engine,
                                                                                core::Platform platform,
                                                                                std::string source_id) {
  auto job = run_blocking(engine, [platform, source_id = std::move(source_id)](
                                      store::Database& db) -> store::StoreResult<ReversedContributions> {
    ReversedContributions out;
    auto found = store::find_event_id_by_source(db, platform, source_id);
    if (!found) return std::unexpected(std::move(found.error()));
    // An event that isn't logged leaves the answer's event empty and goes on to the goals.
    if (*found) {
      auto event = store::get_event(db, **found);
      if (!event) return std::unexpected(std::move(event.error()));
      out.event = std::move(*event);
    }
    // The write comes after both reads, so an error in either returns with the goals untouched.
    auto goals = store::refund_goal_contributions(db, platform, source_id);
    if (!goals) return std::unexpected(std::move(goals.error()));
    out.goals = std::move(*goals);
    return out;
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<bool>> hold_message_job(const Engine& engine, std::string event_id) {
  auto job = run_blocking(engine, [event_id = std::move(event_id)](store::Database& db) {
    return store::hold_event(db, event_id);
  });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
