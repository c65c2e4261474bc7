// Whether a change to one destination (its quality, its light setting or the
// list) can be applied while the Studio streams: the new plan set against the
// running stream's plan, the encodes that really run and the destinations on
// air. Pure; the callers word the verdict.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "golive/plan/encode_plan.hpp"

namespace corvalith::golive {

// An encode that runs now, as it was opened.
struct RunningEncodeGroup {
  std::string key;
  EncodeQuality quality;
  std::vector<RenditionStep> renditions;
};

// A destination on air and the encode it reads.
struct OnAirSender {
  std::string id;
  std::string group;
};

namespace switch_verdict {
struct Allowed {};
struct MovesLiveDestination {};
struct RestartsGroup {
  std::string key;
};
struct RestartsCanvas {
  bool vertical = false;
};
struct OverBudget {
  std::string sentence;
};
}  // namespace switch_verdict
using SwitchVerdict = std::variant<switch_verdict::Allowed, switch_verdict::MovesLiveDestination,
                                   switch_verdict::RestartsGroup, switch_verdict::RestartsCanvas,
                                   switch_verdict::OverBudget>;

struct SwitchCheck {
  std::optional<std::string> skip_id;  // its sender isn't looked at
  std::vector<std::string> changed_ids;
  const EncodePlan* new_plan = nullptr;
  const EncodePlan* old_plan = nullptr;  // none: no plan of a running stream
  std::span<const RunningEncodeGroup> running;
  std::span<const OnAirSender> senders;
  const PlanInput* new_input = nullptr;  // the new plan's, for the budget recheck
};

[[nodiscard]] SwitchVerdict quality_switch_check(const SwitchCheck& check);

}  // namespace corvalith::golive
