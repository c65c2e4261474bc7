// Tests only: a show state set up for a test on top of the rig's producers,
// and what the show publishes read back.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/show/show_config.hpp"
#include "core/show/show_session.hpp"
#include "engine/clock.hpp"
#include "engine/engine.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "show/testing/rig_testing.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::show::testing {

// Live, showing a camera; Intro, with nothing but a mic; Sound on air.
inline constexpr std::string_view kShowCollection = R"j({"sources":[
  {"id":"v4l2_input","name":"Cam"},
  {"id":"pulse_input_capture","name":"Mic","volume":0.5,"muted":true},
  {"id":"scene","name":"Live","settings":{"items":[{"id":1,"name":"Cam","visible":true},{"id":2,"name":"Mic","visible":true}]}},
  {"id":"scene","name":"Intro","settings":{"items":[{"id":1,"name":"Mic","visible":true}]}},
  {"id":"scene","name":"Sound","settings":{"items":[{"id":1,"name":"Mic","visible":true}]}}],
  "current_program_scene":"Sound","current_scene":"Sound",
  "transitions":[],"current_transition":"Cut"})j";

class ShowFixture : public RigFixture {
 protected:
  void configure(const core::ShowConfig& config) { engine_->studio().set_show(config); }
  // A show counting down (or in its pre-show) with one earlier step.
  void put_show(core::ShowStage stage, std::optional<std::string> live_scene = std::nullopt) {
    engine_->show().with([&](engine::ShowState& s) {
      s.stage = stage;
      ++s.generation;
      s.at_zero_token.reset();
      s.countdown.reset();
      core::ShowSession session;
      session.id = "01HZZZZZZZZZZZZZZZZZZZZZZZ";
      session.phase = stage == core::ShowStage::Countdown ? core::SessionPhase::Countdown : core::SessionPhase::Starting;
      session.started_at = 1000;
      session.live_scene = std::move(live_scene);
      session.steps = {{"starting_scene", "Starting scene", "done", "x"}, {"countdown", "Countdown", "waiting", "5 seconds."}};
      if (stage == core::ShowStage::Countdown) {
        session.countdown_ends_at = 6000;
        s.countdown = engine::ShowCountdown{std::chrono::seconds(5), engine_->clock().steady_ms()};
      }
      s.session = std::move(session);
    });
  }
  engine::ShowState state() {
    return engine_->show().with([](const engine::ShowState& s) { return s; });
  }
  static std::string program_scene(const StageHost& host) {
    auto state = studio::apply_studio_edit(*host.stage, studio::command::ScenesState{});
    return state && (*state)["current"].is_string() ? (*state)["current"].get<std::string>() : "";
  }
};

}  // namespace corvalith::show::testing
