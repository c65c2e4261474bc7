#include "golive/plan/quality_switch_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::golive {
namespace {

CanvasProfile profile() {
  return {.canvas_width = 1920, .canvas_height = 1080, .canvas_fps = 60,
          .quality = {.width = 1920, .height = 1080, .fps = 60, .kbps = 8000}};
}

PlanDestination server(std::string id, DestinationQuality q = SameAsMain{}) {
  return {.id = id, .platform_label = "Server " + id, .quality = std::move(q), .enabled_now = true, .can_start = true,
          .kind = DestinationKind::Custom};
}

std::vector<RunningEncodeGroup> running_of(const EncodePlan& plan) {
  std::vector<RunningEncodeGroup> out;
  for (const auto& g : plan.groups) out.push_back({g.id, g.quality, g.renditions});
  return out;
}


const CustomQuality k720{1280, 720, 30, 3000, VideoCodec::H264};

TEST(QualitySwitchCheckTest, Verdicts) {
  const PlanInput two{.destinations = {server("a"), server("b")}, .main_profile = profile()};
  PlanInput a_own = two;
  a_own.destinations[0].quality = k720;
  PlanInput tight = a_own;
  tight.budget = {.limit_mpx_s = 150.0, .source = BudgetSource::Bench};

  const auto old_plan = plan_encode_groups(two);
  const auto moved = plan_encode_groups(a_own);
  const auto moved_tight = plan_encode_groups(tight);
  const auto running = running_of(old_plan);
  const std::vector<OnAirSender> senders{{"a", "main"}, {"b", "main"}};
  auto restarted = running;
  restarted[0].quality.kbps = 7000;

  const auto check = [&](const EncodePlan& next, const PlanInput& in, std::span<const RunningEncodeGroup> groups,
                         std::optional<std::string> skip) {
    return quality_switch_check({.skip_id = std::move(skip),
                                 .changed_ids = {"a"},
                                 .new_plan = &next,
                                 .old_plan = &old_plan,
                                 .running = groups,
                                 .senders = senders,
                                 .new_input = &in});
  };
  // a moves to an encode of its own that fits: allowed, as its own sender is skipped.
  EXPECT_TRUE(std::holds_alternative<switch_verdict::Allowed>(check(moved, a_own, running, "a")));
  // Not skipped, a's own move counts.
  EXPECT_TRUE(std::holds_alternative<switch_verdict::MovesLiveDestination>(check(moved, a_own, running, std::nullopt)));
  // Beside the running 1080p60 encode the new one is over a 150 Mpx/s budget.
  const auto over = check(moved_tight, tight, running, "a");
  ASSERT_TRUE(std::holds_alternative<switch_verdict::OverBudget>(over));
  EXPECT_FALSE(std::get<switch_verdict::OverBudget>(over).sentence.empty());
  // The main encode that runs differs from the one planned.
  const auto restart = check(old_plan, two, restarted, "a");
  ASSERT_TRUE(std::holds_alternative<switch_verdict::RestartsGroup>(restart));
  EXPECT_EQ(std::get<switch_verdict::RestartsGroup>(restart).key, "main");
  // Nothing runs: the budget recheck alone decides, and the change fits.
  EXPECT_TRUE(std::holds_alternative<switch_verdict::Allowed>(check(moved, a_own, {}, "a")));
}

TEST(QualitySwitchCheckTest, AnotherDestinationMovedByThePlanIsRefused) {
  const PlanInput before{.destinations = {server("a"), server("b")}, .main_profile = profile()};
  PlanInput after = before;
  after.destinations[1].quality = k720;  // b changes, but the check is about a
  const auto old_plan = plan_encode_groups(before);
  const auto new_plan = plan_encode_groups(after);
  const auto verdict = quality_switch_check(
      {.skip_id = "a", .changed_ids = {"a"}, .new_plan = &new_plan, .old_plan = &old_plan, .new_input = &after});
  EXPECT_TRUE(std::holds_alternative<switch_verdict::MovesLiveDestination>(verdict));
}

}  // namespace
}  // namespace corvalith::golive
