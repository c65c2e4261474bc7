/*
 * Reads pages of the event log and puts a logged event back on the engine's queue. Both functions
 * do their store work through run_blocking and await its result. A replay goes from the lookup
 * through the replayable check to push_engine_event, and its origin, source id and time are
 * changed just before the push.
 */
#include "engine/events/event_log.hpp"

#include <type_traits>
#include <variant>

#include "base/try.hpp"
#include "engine/engine.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::vector<std::pair<std::int64_t, core::Event>>>> event_log_page(
    std::shared_ptr<store::Database> db, std::optional<std::int64_t> before, std::uint32_t limit,
    std::vector<std::string> kinds) {
  auto job = run_blocking(std::move(db), [before, limit, kinds = std::move(kinds)](store::Database& d) {
    return store::list_events_page(d, before, limit, kinds, false);
  });
  co_return co_await std::move(job);
}

namespace {

// Only what showed an alert can show it again.
bool replayable(const core::Event& e) {
  // The choice is made by type, and a kind not named here answers false, so a new kind that shows
  // alerts has to be added to the list.
  return std::visit(
      [](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, core::kind::Subscription>) {
          return !k.gifted_by.has_value();
        } else if constexpr (std::is_same_v<K, core::kind::Tip>) {
          // A tip in another state, such as a refunded one, is refused.
          return k.status == core::TipStatus::Captured;
        } else {
          return std::is_same_v<K, core::kind::Follow> || std::is_same_v<K, core::kind::Raid> ||
                 std::is_same_v<K, core::kind::GiftBatch> || std::is_same_v<K, core::kind::PlatformGift> ||
                 std::is_same_v<K, core::kind::PaidMessage> || std::is_same_v<K, core::kind::RewardRedemption>;
        }
      },
      static_cast<const core::EventKind::variant&>(e.kind));
}

}  // namespace

async::Task<EngineResult<void>> replay_logged_event(Engine& engine, std::string id) {
  auto job = run_blocking(engine, [id = std::move(id)](store::Database& db) { return store::get_event(db, id); });
  CORVALITH_CO_TRY(auto found, co_await std::move(job));
  // The lookup itself worked but found no such id; a store failure has already returned above.
  if (!found) co_return std::unexpected(EngineError::not_found("event"));
  core::Event event = std::move(*found);
  if (!replayable(event)) co_return std::unexpected(EngineError::invalid("Only events that showed an alert can be replayed."));
  event.origin = core::EventOrigin::Replay;
  // The log knows a repeat by its source id, so the replay gives up the original's.
  event.source_id.reset();
  // Zero counts as "no time given": stamp_event in the pipeline then fills in the intake time, and
  // it replaces the id as well.
  event.occurred_at = 0;
  auto push = push_engine_event(engine, std::move(event));
  co_return co_await std::move(push);
}

}  // namespace corvalith::engine
