// The encode plan: which encodes the Studio runs for a go-live configuration,
// which destinations each one feeds and at what quality, shared where this
// computer's encode budget asks for it, and the notes each destination shows.
// A pure computation over one copied input; it never fails: an over-full
// computer gives a plan whose budget says "over", and the callers decide.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "golive/encode_plan_view.hpp"
#include "golive/plan/encode_budget_check.hpp"
#include "golive/plan/encode_plan_input.hpp"
#include "golive/plan/quality_resolution.hpp"

namespace corvalith::golive {

// One encode to run.
struct PlannedGroup {
  std::string id;
  std::vector<std::string> members;  // empty only for a light encode kept ready
  std::vector<RenditionStep> renditions;
  std::optional<std::uint32_t> kbps_cap;  // the lowest platform cap among its members
  EncodeQuality quality;
  bool twitch_profile = false;
  bool light = false;
  bool carries_renditions = false;
};

// One destination's assignment.
struct DestinationPlan {
  std::string id;
  std::string group_id;
  std::vector<std::string> shared_with;  // the other members' platform labels
  std::optional<DestinationCap> cap;
  std::optional<std::string> quality_note;
  EncodeQuality quality;
  bool separate_encode = false;
  bool auto_fitted = false;
  bool shared = false;
  bool capped = false;
  bool light = false;
};

struct EncodePlan {
  EncodeBudgetCheck budget;
  std::vector<PlannedGroup> groups;
  EncodeQuality main_quality;
  std::optional<EncodeQuality> vertical_quality;
  std::map<std::string, DestinationPlan> destinations;
};

[[nodiscard]] EncodePlan plan_encode_groups(const PlanInput& input);

// One destination's step of the plan alone, without grouping or budget.
[[nodiscard]] DestinationPlan plan_single_destination(const CanvasProfile& main_profile,
                                                      const std::optional<CanvasProfile>& vertical_profile,
                                                      bool vertical_from_cut, const PlanDestination& row,
                                                      bool ignore_service_limits,
                                                      const std::optional<MainEncode>& main_encode);

// "g_1280x720_30_3000_h264_" and eight hex digits of a digest of every field
// but flag B; "g_v_" for the vertical canvas.
[[nodiscard]] std::string group_key_for_quality(const EncodeQuality& quality);

// "6 Mbps", "4.5 Mbps", "13 Mbps".
[[nodiscard]] std::string bitrate_text(std::uint32_t kbps);

// The planned encodes as the budget check counts them; they point into `groups`.
[[nodiscard]] std::vector<BudgetEncode> budget_encodes(const std::vector<PlannedGroup>& groups);

}  // namespace corvalith::golive
