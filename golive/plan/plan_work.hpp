// The encode plan's working rows and groups, shared by the plan and the
// sharing of encodes; nothing of it leaves the plan.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "golive/plan/encode_budget_check.hpp"
#include "golive/plan/encode_plan.hpp"

namespace corvalith::golive::plan_work {

struct Row {
  const PlanDestination* dest = nullptr;
  std::string key;
  std::optional<DestinationCap> cap;
  std::optional<std::string> limits_note;
  std::optional<PlatformLimits> limits;
  EncodeQuality quality;
  bool separate_encode = false;
  bool auto_fitted = false;
  bool shared = false;
  bool capped = false;
  bool adjustable = false;  // asks for its canvas's quality and may be moved
  bool mergeable = false;   // adjustable, and its platform already changed its quality
  bool twitch_eb = false;
  bool light_eligible = false;
  bool light = false;
  bool requires_cbr = false;
  [[nodiscard]] bool vertical() const { return dest->vertical; }
};

struct Group {
  std::string key;
  std::vector<std::size_t> members;  // indexes into the rows
  std::vector<RenditionStep> renditions;
  EncodeQuality quality;
  bool twitch_profile = false;
  bool light = false;
  bool carries_renditions = false;
};

// What stays fixed while the plan moves rows about.
struct Context {
  const PlanInput* input = nullptr;
  EncodeQuality main_quality;
  EncodeQuality vertical_quality;
  std::vector<RenditionStep> renditions;
  [[nodiscard]] const EncodeQuality& canvas_quality_of(const Row& r) const {
    return r.vertical() ? vertical_quality : main_quality;
  }
  [[nodiscard]] bool ignore() const { return input->ignore_service_limits; }
};

[[nodiscard]] std::vector<Group> group_destinations(const std::vector<Row>& rows,
                                                    const std::vector<RenditionStep>& renditions);
[[nodiscard]] EncodeBudgetCheck budget_of(const std::vector<Group>& groups, const Context& ctx);
[[nodiscard]] bool row_limits_apply(const Row& r, const Context& ctx);
// The platform's bitrate cap for a size and rate.
[[nodiscard]] std::uint32_t row_cap_for(const Row& r, std::uint32_t width, std::uint32_t height, std::uint32_t fps);

// Merges groups while the budget is over and a merge every member accepts is left.
void share_to_fit(std::vector<Row>& rows, std::vector<Group>& groups, const Context& ctx, bool first_pass);

}  // namespace corvalith::golive::plan_work
