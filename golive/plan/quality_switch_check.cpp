/*
 * Decides whether a new encode plan can replace the running one without disturbing what is on air.
 * The checks run from the most to the least disruptive and the first that fails gives the verdict:
 * a live destination changing encode, a running encode reopened with other settings, a changed
 * canvas encode, and last the encoder budget. The later checks lean on the earlier ones, so their
 * order matters. Nothing is changed here; the plans and the running encodes are only read.
 */
#include "golive/plan/quality_switch_check.hpp"
#include "golive/plan/budget_texts.hpp"

#include <algorithm>

namespace corvalith::golive {

namespace {

// The caller has already matched the two by key, so only the settings that would force a reopen
// are compared.
bool same_as_running(const PlannedGroup& planned, const RunningEncodeGroup& running) {
  return planned.quality == running.quality && planned.renditions == running.renditions;
}

}  // namespace

// The new plan must be set. The new input is read only when the budget recheck is reached, and the
// old plan may be null.
SwitchVerdict quality_switch_check(const SwitchCheck& c) {
  const EncodePlan& plan = *c.new_plan;
  if (!plan.destinations.empty()) {
    for (const auto& s : c.senders) {
      // A destination that the new plan no longer holds is leaving, which isn't a move.
      if (c.skip_id && s.id == *c.skip_id) continue;
      const auto it = plan.destinations.find(s.id);
      if (it != plan.destinations.end() && it->second.group_id != s.group) return switch_verdict::MovesLiveDestination{};
    }
  }
  // Compares plan with plan, so it also catches moves of destinations that have no sender in the
  // list. The changed ones are exempt, since moving them is the point of the change.
  if (c.old_plan) {
    for (const auto& [id, old] : c.old_plan->destinations) {
      if (std::ranges::find(c.changed_ids, id) != c.changed_ids.end()) continue;
      const auto it = plan.destinations.find(id);
      if (it != plan.destinations.end() && it->second.group_id != old.group_id) {
        return switch_verdict::MovesLiveDestination{};
      }
    }
  }
  if (!plan.groups.empty() && !c.running.empty()) {
    // A planned group with no running encode under its key is a new encode, not a restart; the
    // budget check below deals with it.
    for (const auto& g : plan.groups) {
      const auto it = std::ranges::find(c.running, g.id, &RunningEncodeGroup::key);
      if (it != c.running.end() && !same_as_running(g, *it)) return switch_verdict::RestartsGroup{g.id};
    }
  }
  for (const auto& [id, d] : plan.destinations) {
    if (!d.capped) continue;
    const DestinationPlan* old = nullptr;
    // Without an old plan there is nothing to compare with, so any capped destination gives the
    // canvas verdict.
    if (c.old_plan) {
      if (const auto it = c.old_plan->destinations.find(id); it != c.old_plan->destinations.end()) old = &it->second;
    }
    // A shared cap that is new, or changed, means the canvas encode itself changes.
    if (!old || !old->capped || !(old->quality == d.quality)) {
      return switch_verdict::RestartsCanvas{d.quality.canvas == DestinationCanvas::Vertical};
    }
  }
  if (plan.groups.empty()) return switch_verdict::Allowed{};
  // When every planned group already runs, and the loop above found them unchanged, no encoder has
  // to be opened and the budget isn't asked. An empty running list doesn't count as that and goes
  // on to the recheck.
  const bool all_running = !c.running.empty() && std::ranges::all_of(plan.groups, [&](const PlannedGroup& g) {
    return std::ranges::find(c.running, g.id, &RunningEncodeGroup::key) != c.running.end();
  });
  if (all_running) return switch_verdict::Allowed{};
  const auto planned = budget_encodes(plan.groups);
  // Encodes that still run are counted beside the planned ones. The new encode may fit the plan
  // alone and still be too much while the old ones are open.
  std::vector<BudgetEncode> running;
  for (const auto& r : c.running) {
    running.push_back({r.key, r.quality.width, r.quality.height, r.quality.fps, r.renditions, false});
  }
  const auto recheck = check_encode_budget_with(planned, c.new_input->main_profile, c.new_input->budget, running);
  if (recheck.status != BudgetStatus::Over && plan.budget.status != BudgetStatus::Over) return switch_verdict::Allowed{};
  // The recheck's note comes first, then the plan's own, then a fixed text, so the verdict carries
  // a sentence even when neither budget left a note.
  if (recheck.note) return switch_verdict::OverBudget{*recheck.note};
  if (plan.budget.note) return switch_verdict::OverBudget{*plan.budget.note};
  return switch_verdict::OverBudget{std::string(quality_over_encode_limit_text())};
}

}  // namespace corvalith::golive
