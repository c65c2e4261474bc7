/*
 * Checks set_brb against a stage host whose document shows the results: the scene on air and the
 * mute flags. The helpers run one call to its end and turn the outcome into text, either the whole
 * answer or just the error code. Since the reasons and the return scene stay in the engine between
 * calls, the order of the lines within a test is part of what it checks.
 */
#include "show/brb/set_brb.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/async/broadcast.hpp"
#include "base/json/value.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/testing/rig_testing.hpp"
#include "studio/document/document_reading.hpp"

namespace corvalith::show {
namespace {

constexpr std::string_view kCollection = R"j({"current_program_scene":"Game","current_scene":"Game","sources":[
  {"id":"pulse_input_capture","name":"Mic","muted":false},
  {"id":"pulse_output_capture","name":"Desk","muted":false},
  {"id":"scene","name":"Game","settings":{"items":[{"id":1,"name":"Mic","visible":true}]}},
  {"id":"scene","name":"Chat","settings":{"items":[]}},
  {"id":"scene","name":"BRB","settings":{"items":[]}}]})j";

class SetBrbTest : public testing::RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    host_ = attach(kCollection);
    core::ScenesConfig scenes;
    scenes.brb_scene = "BRB";
    // "Nope" isn't in the collection and stands before Mic, so its failed mute comes first and Mic
    // shows whether the list went on.
    scenes.brb_mute = {"Nope", "Mic"};
    engine_->studio().set_scenes(scenes);
  }
  std::string on_air() { return document()["current_program_scene"].get<std::string>(); }
  bool muted(std::string_view source) {
    const auto doc = document();  // kept: a loop over a temporary's member would walk freed memory
    for (const auto& s : doc["sources"]) {
      if (studio::name_of(s) == source) return s["muted"].get<bool>();
    }
    return false;
  }
  json::Value document() { return **host_->stage->document.read(); }
  // Gives the answer's JSON as text, so a test compares both fields at once.
  std::string answer(std::uint8_t reason, bool on) {
    auto brb = run(set_brb(*engine_, reason, on, {}));
    return brb ? json::value_to_text(*brb) : "error " + engine::to_text(brb.error());
  }
  std::string code(std::uint8_t reason, bool on) {
    auto brb = run(set_brb(*engine_, reason, on, {}));
    if (brb) return "ok";
    // Only action errors carry a code; another kind falls back to its text, which makes a mismatch
    // readable.
    const auto* action = brb.error().as<engine::EngineError::Action>();
    return action ? action->error.code : engine::to_text(brb.error());
  }
  std::shared_ptr<testing::StageHost> host_;
};

TEST_F(SetBrbTest, OnAndOffGoBackToTheSceneFromBeforeTheFirstOn) {
  // Subscribed before the first switch, so that its frame is counted too.
  auto frames = engine_->bus().subscribe_live();
  EXPECT_EQ(answer(kManualBrb, true), R"({"on":true,"scene":"BRB"})");
  EXPECT_EQ(on_air(), "BRB");
  EXPECT_TRUE(muted("Mic")) << "a missing source in the list doesn't stop the others";
  EXPECT_FALSE(muted("Desk"));
  ASSERT_EQ(frames.pending(), 1U);
  const auto frame = run(frames.recv());
  ASSERT_TRUE(frame);
  EXPECT_NE((*frame)->find(R"("type":"brb")"), std::string::npos) << **frame;

  EXPECT_EQ(answer(kManualBrb, true), R"({"on":true,"scene":"BRB"})") << "a second on";
  // The second "on" found BRB on air and kept Game as the return scene; had it stored what it saw,
  // this would go back to BRB.
  EXPECT_EQ(answer(kManualBrb, false), R"({"on":false,"scene":"Game"})");
  EXPECT_EQ(on_air(), "Game");
  EXPECT_FALSE(muted("Mic"));
  // The first frame was received above; the second "on" and the "off" published one more apiece.
  EXPECT_EQ(frames.pending(), 2U);
}

TEST_F(SetBrbTest, OffWithNothingRememberedGoesToTheLiveSceneOrRefuses) {
  // No reason is held, yet the manual off looks for a return scene and finds neither a remembered
  // one nor a live scene of the show.
  EXPECT_EQ(code(kManualBrb, false), "no_return_scene");
  EXPECT_EQ(on_air(), "Game") << "nothing switched";
  core::ShowConfig show;
  show.live_scene = "Chat";
  engine_->studio().set_show(show);
  EXPECT_EQ(answer(kManualBrb, false), R"({"on":false,"scene":"Chat"})");
  EXPECT_EQ(on_air(), "Chat");

  // An empty scene config has no BRB scene, which refuses both directions before the reasons are
  // touched.
  engine_->studio().set_scenes({});
  EXPECT_EQ(code(kManualBrb, true), "no_brb_scene");
  EXPECT_EQ(code(kManualBrb, false), "no_brb_scene");
}

TEST_F(SetBrbTest, TheBreakLastsWhileAReasonHoldsItAndTheManualOffEndsAll) {
  // The plain numbers are the codes for ad break, away and black camera. The held set goes {1},
  // {1, 2}, {2}, stays {2} when 3 is withdrawn, and is empty after the last off.
  EXPECT_EQ(answer(1, true), R"({"on":true,"scene":"BRB"})");
  EXPECT_EQ(answer(2, true), R"({"on":true,"scene":"BRB"})");
  EXPECT_EQ(answer(1, false), R"({"on":true,"scene":"BRB"})") << "the other reason still holds it";
  EXPECT_EQ(on_air(), "BRB");
  EXPECT_EQ(answer(3, false), R"({"on":true,"scene":"BRB"})") << "a reason that never held it changes nothing";
  EXPECT_EQ(answer(2, false), R"({"on":false,"scene":"Game"})");
  EXPECT_EQ(on_air(), "Game");

  EXPECT_EQ(answer(1, true), R"({"on":true,"scene":"BRB"})");
  EXPECT_EQ(answer(kManualBrb, false), R"({"on":false,"scene":"Game"})") << "the manual off ends an automatic break";
  // The manual off already cleared reason 1. The late off finds nothing to withdraw, so it answers
  // with the BRB scene's name while Game stays on air.
  EXPECT_EQ(answer(1, false), R"({"on":false,"scene":"BRB"})") << "nothing is left to end";
}

}  // namespace
}  // namespace corvalith::show
