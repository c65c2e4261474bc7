#include "engine/pipeline/event_rule_start.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/studio_tasks.hpp"
#include "engine/pipeline/pipeline_fixture.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {
namespace {

using pipeline_testing::follow;
using pipeline_testing::viewer;

// Notes every run handed over and leaves it running until the test ends it.
class RuleRuns final : public StudioTasks {
 public:
  void lane_item_view(EngineRef, const StreamMoment&) override {}
  async::Task<void> add_moment_marker(EngineRef, std::string, core::MomentKind, core::Platform) override { co_return; }
  void brb_on_ads(EngineRef, std::uint32_t) override {}
  void run_event_rule(EngineRef, std::size_t position, core::EventRule rule) override {
    // Runs arrive from the pipeline while the test thread reads them, so both sides take the lock
    // and runs() hands out a copy.
    std::lock_guard lock(mutex_);
    runs_.emplace_back(position, std::move(rule));
  }
  std::vector<std::pair<std::size_t, core::EventRule>> runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::size_t, core::EventRule>> runs_;
};

core::Event raid(std::string source, std::uint32_t viewers) {
  core::Event e = follow(std::move(source));
  e.kind = core::EventKind::Raid{viewer("r1"), viewers};
  return e;
}

class EventRuleStart : public pipeline_testing::Pipeline {
 protected:
  void SetUp() override {
    Pipeline::SetUp();
    core::ScenesConfig scenes;
    // By position, a follow fires rules 0 and 2, and a raid of at least 10 viewers fires rule 1.
    // The expected lists below are these positions.
    scenes.event_rules = {core::EventRule{.when = core::RuleEvent::Follow, .scene = "Hype", .seconds = 5},
                          core::EventRule{.when = core::RuleEvent::Raid, .min = 10, .source = "Confetti"},
                          core::EventRule{.when = core::RuleEvent::Follow, .source = "Heart", .seconds = 3}};
    engine_->studio().set_scenes(scenes);
  }
  std::shared_ptr<RuleRuns> own() {
    auto owner = std::make_shared<RuleRuns>();
    engine_->handoffs().put<StudioTasks>(owner);
    return owner;
  }
  // The rules start after the event's own frame goes out; events are handled one
  // after another, so once a later one's frame is seen they have. A raid of one
  // viewer fires no rule.
  void settled() { handled(raid("settle-" + std::to_string(++settles_) + "-", 1)); }
  // Numbers the settling raids so that no two in a test share a source: "settle-1-", then
  // "settle-2-".
  int settles_ = 0;
  std::vector<std::size_t> positions(const RuleRuns& owner) {
    std::vector<std::size_t> out;
    for (const auto& [p, rule] : owner.runs()) out.push_back(p);
    return out;
  }
};

TEST_F(EventRuleStart, AMatchingLiveEventStartsEachOfItsRulesOnceWhileTheyRun) {
  auto owner = own();
  handled(follow("f-1"));
  settled();
  ASSERT_EQ(positions(*owner), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(owner->runs()[0].second, engine_->studio().scenes().event_rules[0]) << "a copy of the fired rule";

  // Both still run: another follow is ignored, not queued.
  handled(follow("f-2"));
  settled();
  EXPECT_EQ(positions(*owner), (std::vector<std::size_t>{0, 2}));

  // Only rule 0 is ended, so the third follow starts it again while rule 2 is still skipped: {0,
  // 2} becomes {0, 2, 0}.
  engine_->studio().event_rule_finished(0);
  handled(follow("f-3"));
  settled();
  EXPECT_EQ(positions(*owner), (std::vector<std::size_t>{0, 2, 0}));
}

TEST_F(EventRuleStart, OnlyLiveEventsThatMatchFireRules) {
  auto owner = own();
  // Both follows would match rules 0 and 2; their origin alone keeps them from firing.
  handled(follow("f-1", core::EventOrigin::Replay));
  handled(follow("f-2", core::EventOrigin::Test));
  handled(raid("r-1", 9));  // below the rule's minimum
  settled();
  EXPECT_TRUE(owner->runs().empty());
  // Exactly the minimum, which counts as a match.
  handled(raid("r-2", 10));
  settled();
  EXPECT_EQ(positions(*owner), (std::vector<std::size_t>{1}));
}

TEST_F(EventRuleStart, WithoutAnOwnerTheRuleIsNotLeftMarkedRunning) {
  handled(follow("f-1"));  // nobody runs it
  settled();
  // The owner is put in place only after the first follow has been handled. Had that follow left
  // its marks behind, the second would start nothing and the list would be empty.
  auto owner = own();
  handled(follow("f-2"));
  settled();
  EXPECT_EQ(positions(*owner), (std::vector<std::size_t>{0, 2}));
}

}  // namespace
}  // namespace corvalith::engine
