/*
 * Drives event rules through the same entry the event pipeline uses, against a staged Studio and a
 * clock moved by hand. follow_with sets one rule and fires it; the run then goes on by itself
 * until it sleeps in its hold. A test waits for that sleeper before it looks at the stage or
 * advances the clock, then waits in run_ended for the mark to go.
 */
#include "show/tools/event_rule_run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/testing/log_capture.hpp"
#include "engine/pipeline/event_rule_start.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/rig/rig.hpp"
#include "show/testing/rig_testing.hpp"
#include "show/tools/studio_tools_owner.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show {
namespace {

// Live on air with its logo hidden; Hype, a scene for the rules.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"v4l2_input","name":"Cam"},
  {"id":"image_source","name":"Logo"},
  {"id":"image_source","name":"Banner"},
  {"id":"scene","name":"Live","settings":{"items":[{"id":1,"name":"Cam","visible":true},{"id":2,"name":"Logo","visible":false}]}},
  {"id":"scene","name":"Hype","settings":{"items":[{"id":1,"name":"Cam","visible":true}]}},
  {"id":"scene","name":"Chat","settings":{"items":[{"id":1,"name":"Cam","visible":true}]}}],
  "current_program_scene":"Live","current_scene":"Live",
  "transitions":[],"current_transition":"Cut"})j";

core::Event a_follow() {
  core::Event e;
  e.platform = core::Platform::Twitch;
  e.kind = core::EventKind::Follow{};
  return e;
}

class EventRuleRun : public testing::RigFixture {
 protected:
  void SetUp() override {
    // The manual clock goes in before the base set-up, and the engine is used only after it. The
    // rules' holds have to sleep on this clock for advance() to end them.
    clock_ = manual_;
    RigFixture::SetUp();
    // Needed before the first event: this puts in the owner that turns a handed-over rule into a
    // run.
    offer_studio_tools(*engine_);
    host_ = attach(kCollection);
  }
  // A follow fires this one rule, as the event pipeline hands it over.
  void follow_with(core::EventRule rule) {
    core::ScenesConfig scenes;
    // The single rule sits at position 0, the position run_ended asks about.
    scenes.event_rules = {std::move(rule)};
    engine_->studio().set_scenes(scenes);
    engine::start_event_rules(engine_, a_follow());
  }
  // The run has ended when its running mark is gone (the mark taken here is given back).
  bool run_ended() {
    // At most 2000 tries 5 ms apart, about 10 s of real time. A mark that can be taken shows the
    // run has let go of it; keeping it would block the next run of the rule.
    for (int i = 0; i < 2000; ++i) {
      if (engine_->studio().mark_event_rule_running(0)) {
        engine_->studio().event_rule_finished(0);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Read only while the run waits or after it ended: the stage has no lock of its own.
  std::string program() {
    auto state = studio::apply_studio_edit(*host_->stage, studio::command::ScenesState{});
    // An empty string stands for a failed read and for a program scene that isn't a string.
    return state && (*state)["current"].is_string() ? (*state)["current"].get<std::string>() : "";
  }
  std::optional<bool> logo_visible() { return run(rig_source_visible(*engine_, Rig{}, "Live", "Logo")).value(); }

  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
  std::shared_ptr<testing::StageHost> host_;
};

TEST_F(EventRuleRun, ASceneRuleHoldsItsSceneForItsSecondsThenPutsTheOldOneBack) {
  follow_with({.when = core::RuleEvent::Follow, .scene = "Hype", .seconds = 8});
  // The rule switches before it sleeps, so one sleeper means that the scene is already on.
  ASSERT_TRUE(manual_->wait_for_sleepers(1));
  EXPECT_EQ(program(), "Hype");
  // 8 s is 8000 ms: after 7999 the hold still lasts, and the one more below ends it.
  manual_->advance(7999);
  EXPECT_EQ(program(), "Hype") << "still held";
  manual_->advance(1);
  ASSERT_TRUE(run_ended());
  EXPECT_EQ(program(), "Live");
}

TEST_F(EventRuleRun, AHandSwitchDuringTheHoldStands) {
  follow_with({.when = core::RuleEvent::Follow, .scene = "Hype", .seconds = 5});
  ASSERT_TRUE(manual_->wait_for_sleepers(1));
  // Switched while the run sleeps. Its second reading then finds Chat instead of Hype, and Live
  // isn't put back.
  ASSERT_TRUE(run(rig_scene_action(*engine_, Rig{}, "Chat")).has_value());
  manual_->advance(5000);
  ASSERT_TRUE(run_ended());
  EXPECT_EQ(program(), "Chat");
}

TEST_F(EventRuleRun, ASourceRuleShowsItsSourceInTheProgramSceneAndHidesItAgain) {
  follow_with({.when = core::RuleEvent::Follow, .source = "Logo", .seconds = 3});
  ASSERT_TRUE(manual_->wait_for_sleepers(1));
  // Logo starts hidden in Live, so a visible Logo here is the rule's doing.
  EXPECT_EQ(logo_visible(), true);
  manual_->advance(3000);
  ASSERT_TRUE(run_ended());
  EXPECT_EQ(logo_visible(), false);
  EXPECT_EQ(program(), "Live");
}

// Nothing to do: no switch, no wait, no line; the rule can fire again.
TEST_F(EventRuleRun, ARuleWithNothingToChangeEndsAtOnce) {
  base::testing::LogCapture log("corvalith_show::event_rules");
  // Live is already on program, Cam already shows in it, and Banner exists in the collection but
  // is no item of Live.
  for (const core::EventRule& rule :
       {core::EventRule{.scene = "Live"}, core::EventRule{.source = "Cam"}, core::EventRule{.source = "Banner"}}) {
    const std::size_t before = host_->commands();
    follow_with(rule);
    ASSERT_TRUE(run_ended());
    // The scene rule ends after the one read of the current state; a source rule also asks whether
    // its source is visible, which makes two. A switch would add to the count.
    EXPECT_EQ(host_->commands(), before + (rule.scene ? 1 : 2)) << "only reads";
  }
  EXPECT_EQ(program(), "Live");
  // The message after << is built only when the check fails, so front() isn't called on an empty
  // list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(EventRuleRun, WithNoStudioAndNoObsTheRuleSaysWhyAndCanFireAgain) {
  base::testing::LogCapture log("corvalith_show::event_rules");
  host_->open = false;
  point_obs_nowhere();
  follow_with({.when = core::RuleEvent::Follow, .scene = "Hype", .seconds = 5});
  // No clock step is needed: the run fails while opening the rig, before any hold, and its mark is
  // removed on that path too.
  ASSERT_TRUE(run_ended());
  EXPECT_EQ(log.count("warning a rule didn't run err=Studio isn't started."), 1u)
      << ::testing::PrintToString(log.lines());
}

}  // namespace
}  // namespace corvalith::show
