/*
 * Turns the answer of destination_join_check into a yes or no for the reconcile, and files a
 * refusal's reason under the destination's id.
 */
#include "engine/golive_tasks/loop/live_join.hpp"

#include "base/log.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/changes/destination_join_check.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

}  // namespace

bool destination_may_join(const Engine& engine, const golive::GoLiveConfig& config, const golive::DestinationConfig& d) {
  auto why = destination_join_check(engine, config.destinations, d);
  if (!why) return true;
  base::log_info(kLog, "Go live: destination cannot join live encode dest={} why={}", d.id, *why);
  // A new refusal replaces the earlier reason for the same id; a destination that may join leaves
  // the table as it is.
  engine.golive().start_blocked_reasons.update([&](auto& reasons) { reasons.insert_or_assign(d.id, *why); });
  return false;
}

}  // namespace corvalith::engine
