/*
 * Keeps the encode groups run by the Studio's host in step with the go-live plan. Two shared
 * records follow a group: its hub, made before the host is asked to open it, and its live_groups
 * entry, written only once the host answers true. On closing, the entry goes first and the hub
 * last, whether or not the host managed the close. replan_live chains the steps: retired switch
 * groups close, the output report is refreshed, and a new plan is made and applied.
 */
#include "engine/studio_host/encodes/live_encode_groups.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "engine/engine.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/encode_group_assignment.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "engine/studio_host/encodes/studio_encode_budget.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "golive/plan/encode_budget_check.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

// Destinations that read the same group fold into one name. The set is a copy, so callers can keep
// using it across their awaits, but it doesn't see destinations that start later.
std::set<std::string> groups_in_use(const GoLiveState& state) {
  return state.running.read([](const auto& running) {
    std::set<std::string> names;
    for (const auto& [id, r] : running) names.insert(r.group);
    return names;
  });
}

// Empty for a plain refusal too: a host that answers false has succeeded as a call, and
// group_refusal then words the sentence without a cause.
std::optional<std::string> error_text(const studio::HostResult<json::Value>& answer) {
  if (answer) return std::nullopt;
  return answer.error();
}

// An answer that isn't a boolean counts as not opened. The type is tested first so that get only
// runs on a boolean.
bool opened(const json::Value& answer) { return answer.is_boolean() && answer.get<bool>(); }

// The encode budget with `next` beside the groups already live.
golive::EncodeBudgetCheck fit_with_live(const std::map<std::string, golive::EncodeGroup>& live,
                                        const golive::EncodeGroup& next, const golive::PlanInput& input) {
  std::vector<golive::BudgetEncode> encodes;
  auto add = [&](const golive::EncodeGroup& g) {
    encodes.push_back({g.name, g.quality.width, g.quality.height, g.quality.fps, g.renditions, false});
  };
  for (const auto& [name, g] : live) add(g);
  add(next);
  return golive::check_encode_budget(encodes, input.main_profile, input.budget);
}

}  // namespace

// Closes before it opens, so that groups the plan dropped no longer count in the budget check of
// those it adds.
async::Task<bool> apply_plan_live(const Engine& engine, const golive::EncodePlan& plan) {
  GoLiveState& state = engine.golive();
  auto host = studio_host_if_present(engine);
  if (!host || !golive_session_active(state)) co_return false;
  const auto config = golive_config_clone(state);
  const auto groups = assign_encode_groups(plan);
  std::set<std::string> planned;
  for (const auto& g : groups) planned.insert(g.name);
  const auto in_use = groups_in_use(state);
  const bool outputs_on = state.studio_outputs_on.load();

  std::vector<std::string> unneeded;
  state.live_groups.read([&](const auto& live) {
    for (const auto& [name, g] : live) {
      // The main group stays while the outputs are on, even when the plan has no group of that
      // name.
      if (name == golive::kMainEncodeGroup && outputs_on) continue;
      if (planned.contains(name) || in_use.contains(name)) continue;
      unneeded.push_back(name);
    }
    return 0;
  });
  // Names are gathered first because this loop erases from the map that the walk above iterates,
  // and suspends at each close.
  for (const auto& name : unneeded) {
    state.live_groups.update([&](auto& live) { live.erase(name); });
    auto closing = host->close_encode_group(name);
    auto closed = co_await std::move(closing);
    if (!closed) base::log_warn(kLog, "couldn't stop retired encode group group={} error={}", name, closed.error());
    retire_group_hub(state, name);
  }

  // Built once for the whole pass; only the list of live groups is read afresh for each candidate.
  const auto input = plan_input_for_config(engine, config, encode_budget_input(engine),
                                           state.video_profile.get().value_or(golive::VideoProfile{}));
  bool light_back = false;
  for (const auto& g : groups) {
    // The match is by name alone: a live group is left as it runs, even if the plan now gives that
    // name another quality.
    if (state.live_groups.read([&](const auto& live) { return live.contains(g.name); })) continue;
    // live_groups is read again each time round, so a group opened earlier in this loop weighs on
    // the next one. With main live and two groups to add, the second is measured beside main and
    // the first.
    const auto fit = fit_with_live(state.live_groups.get(), g, input);
    const bool light = g.name == kLightHub;
    if (plan.budget.status == golive::BudgetStatus::Over || fit.status == golive::BudgetStatus::Over) {
      if (light) {
        mark_destinations_for_main(state, config);
        light_back = true;
      }
      // The most specific sentence wins: the note of this check, then the plan's own, then the
      // general refusal for the group.
      auto reason = fit.note ? *fit.note : plan.budget.note ? *plan.budget.note : group_refusal(g, std::nullopt);
      block_group_destinations(state, config, plan, g, reason);
      continue;
    }
    auto hub = get_or_create_hub(state, g.name, golive::vertical_group(g));
    auto opening = host->open_encode_group(g, std::move(hub));
    auto answer = co_await std::move(opening);
    if (answer && opened(*answer)) {
      state.live_groups.update([&](auto& live) { live.insert_or_assign(g.name, g); });
      continue;
    }
    const auto error = error_text(answer);
    // The hub was created for an opening that didn't happen, so it is retired before the
    // destinations are told.
    retire_group_hub(state, g.name);
    if (light) {
      mark_destinations_for_main(state, config);
      light_back = true;
    }
    if (error) base::log_warn(kLog, "couldn't start planned encode group mid-stream group={} error={}", g.name, *error);
    block_group_destinations(state, config, plan, g, group_refusal(g, error));
  }
  if (!planned.contains(std::string(kLightHub))) mark_destinations_for_main(state, config);
  co_return light_back;
}

async::Task<void> replan_live(const Engine& engine) {
  auto retiring = stop_retired_switch_groups(engine);
  co_await std::move(retiring);
  // Refreshed ahead of the plan because the encode budget is worked out from this report.
  auto refreshing = refresh_studio_output_info(engine);
  (void)co_await std::move(refreshing);
  const auto plan = plan_for_current_state(engine);
  auto applying = apply_plan_live(engine, plan);
  (void)co_await std::move(applying);
}

async::Task<void> stop_retired_switch_groups(const Engine& engine) {
  GoLiveState& state = engine.golive();
  // The exchange empties the list in one step, so a second call finds nothing to do. A group
  // skipped below because it is still read leaves the list but keeps its live_groups entry.
  const auto retired = state.retired_switch_groups.exchange({});
  if (retired.empty()) co_return;
  auto host = studio_host_if_present(engine);
  const auto in_use = groups_in_use(state);
  for (const auto& name : retired) {
    if (in_use.contains(name)) continue;
    state.live_groups.update([&](auto& live) { live.erase(name); });
    if (host) {
      auto closing = host->close_switch_encode_group(name);
      auto closed = co_await std::move(closing);
      if (!closed) {
        base::log_warn(kLog, "couldn't stop retired switch encode group group={} error={}", name, closed.error());
      }
    }
    retire_group_hub(state, name);
  }
}

async::Task<void> stop_all_encode_groups(const Engine& engine) {
  GoLiveState& state = engine.golive();
  // Switch groups go first because they close through their own host call. One that is still read
  // stays in live_groups and is closed with the rest below.
  auto retiring = stop_retired_switch_groups(engine);
  co_await std::move(retiring);
  state.live.store(false);
  const auto live = state.live_groups.exchange({});
  state.blocked_standbys.set({});
  state.studio_outputs_status.set(std::nullopt);
  if (auto host = studio_host_if_present(engine)) {
    for (const auto& [name, group] : live) {
      auto closing = host->close_encode_group(name);
      auto closed = co_await std::move(closing);
      if (!closed) base::log_warn(kLog, "couldn't stop encode group cleanly group={} error={}", name, closed.error());
    }
  }
  // Runs outside the host check, so the hubs are retired even when no host is present.
  for (const auto& [name, group] : live) retire_group_hub(state, name);
}

}  // namespace corvalith::engine
