/*
 * Decides about standby backups by planning the encodes twice, once without the candidates and
 * once with them, and asking quality_switch_check whether the step from the first plan to the
 * second is allowed beside the running groups and senders. Candidates come from the config and
 * from copies of the failover, blocked and running state. When the verdict is Allowed nothing is
 * written; otherwise every candidate is entered in both start_blocked_reasons and
 * blocked_standbys.
 */
#include "engine/golive_tasks/loop/standby_admission.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/encodes/golive_plan_state.hpp"
#include "golive/plan/encode_plan.hpp"
#include "golive/plan/quality_switch_check.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

}  // namespace

void admit_standby_backups(const Engine& engine, const golive::GoLiveConfig& config) {
  GoLiveState& state = engine.golive();
  const auto standbys = state.failover.read([](const Failover& f) { return f.standbys; });
  const auto reasons = state.start_blocked_reasons.get();
  const auto running_ids = state.running.read([](const auto& running) {
    std::set<std::string> ids;
    for (const auto& [id, r] : running) ids.insert(id);
    return ids;
  });
  std::vector<std::string> candidates;
  for (const auto& d : config.destinations) {
    const golive::DestinationConfig* primary = primary_of_backup(config, d.id);
    // A backup counts only while its primary exists and is switched on, and while the standby list
    // makes the backup itself count as enabled.
    if (!primary || !primary->enabled || !destination_is_enabled(config, standbys, d)) continue;
    // Leaving out backups that can't start or already run also keeps the update below from
    // overwriting a reason they already have.
    if (!destination_can_start(engine, d, reasons) || running_ids.contains(d.id)) continue;
    candidates.push_back(d.id);
  }
  if (candidates.empty()) return;

  const auto profile = state.video_profile.get().value_or(golive::VideoProfile{});
  const auto budget = encode_budget_input(engine);
  auto with = plan_input_for_config(engine, config, budget, profile);
  // Copied from one input, so the two plans can differ only through the candidates' rows changed
  // below.
  auto without = with;
  auto is_candidate = [&](const std::string& id) { return std::ranges::find(candidates, id) != candidates.end(); };
  for (auto& row : without.destinations) {
    if (is_candidate(row.id)) row.can_start = false;
  }
  for (auto& row : with.destinations) {
    if (!is_candidate(row.id)) continue;
    // Set outright, so that the second plan has to find room for the whole batch.
    row.can_start = true;
    row.twitch_profile_flag = 0;
  }
  const auto plan_without = golive::plan_encode_groups(without);
  const auto plan_with = golive::plan_encode_groups(with);

  const auto groups = live_encode_groups(state);
  const auto senders = on_air_senders(state);
  const auto verdict = golive::quality_switch_check({.changed_ids = candidates,
                                                     .new_plan = &plan_with,
                                                     .old_plan = &plan_without,
                                                     .running = groups,
                                                     .senders = senders,
                                                     .new_input = &with});
  if (std::holds_alternative<golive::switch_verdict::Allowed>(verdict)) return;
  // One verdict for the batch: none of them starts.
  for (const auto& id : candidates) {
    base::log_info(kLog, "Go live: blocking standby failover backup to protect live destinations dest={}", id);
    // The refusal covers the batch: if b1 needs an encode of its own and b2 could share the main
    // one, b2 is refused along with b1.
    state.start_blocked_reasons.update([&](auto& r) { r.insert_or_assign(id, std::string(kStandbyRefused)); });
    state.blocked_standbys.update([&](auto& ids) { ids.insert(id); });
  }
}

}  // namespace corvalith::engine
