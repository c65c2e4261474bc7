/*
 * Drives check_away by hand, one simulated second at a time, and looks at the program scene and
 * the mute flag that result. A manual clock supplies the time and MicHost supplies the meter
 * readings, while scene switches and mutes run on the stage host. The fixture keeps the AwayState
 * between calls, so successive checks() calls in a test continue the same quiet or talking run.
 */
#include "show/brb/away_mode.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <variant>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/brb/set_brb.hpp"
#include "show/testing/show_testing.hpp"
#include "studio/document/document_reading.hpp"

namespace corvalith::show {
namespace {

constexpr std::string_view kCollection = R"j({"current_program_scene":"Live","current_scene":"Live","sources":[
  {"id":"pulse_input_capture","name":"Mic","muted":false},
  {"id":"scene","name":"Live","settings":{"items":[{"id":1,"name":"Mic","visible":true}]}},
  {"id":"scene","name":"BRB","settings":{"items":[]}}]})j";

constexpr double kQuiet = -60;
constexpr double kTalk = -10;

// The Studio's meters say what the test sets; every other command runs on the stage.
class MicHost final : public testing::StageHost {
 public:
  using StageHost::StageHost;
  std::atomic<double> peak = kQuiet;
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    if (std::holds_alternative<studio::command::SampleLevels>(command)) {
      // The first peak stays at -70, below kQuiet, so only the second one can make the microphone
      // count as talking.
      co_return json::parse_value(R"({"Mic":{"peak":[-70,)" + std::to_string(peak.load()) + "]}}").value();
    }
    auto running = StageHost::run_command(std::move(command));
    co_return co_await std::move(running);
  }
};

class AwayModeTest : public testing::ShowFixture {
 protected:
  // Done in the constructor so that the manual clock is in place before the base SetUp runs.
  AwayModeTest() { clock_ = manual_; }
  void SetUp() override {
    testing::ShowFixture::SetUp();
    host_ = std::make_shared<MicHost>(kCollection);
    engine::set_studio_host(*engine_, host_);
    core::ScenesConfig scenes;
    scenes.brb_scene = "BRB";
    // Mic is on the mute list and is also the show's microphone, so it stays open only if the
    // sparing works.
    scenes.brb_mute = {"Mic"};
    scenes.away_minutes = 1;
    engine_->studio().set_scenes(scenes);
    core::ShowConfig show;
    show.mic_sources = {"Mic"};
    show.live_scene = "Live";
    configure(show);
    go_live(true);
    // Starting from the clock's now makes the first check 1000 ms later, not a gap.
    state_.last_tick_ms = manual_->steady_ms();
  }
  void go_live(bool live) {
    engine_->settings().update([&](engine::SettingsState& s) {
      s.live[core::Platform::Twitch] = live;
      s.stream.in_progress = live;
      s.stream.started_at = 1;
    });
  }
  // `n` checks a second apart with the microphone at `peak`; the program scene after them.
  std::string checks(int n, double peak) {
    host_->peak = peak;
    for (int i = 0; i < n; ++i) {
      // Time moves before the check, so the first one already falls a second after the starting
      // point.
      manual_->advance(kAwayCheckMs);
      run(check_away(engine_, state_));
    }
    return program_scene(*host_);
  }
  bool mic_muted() {
    const auto doc = **host_->stage->document.read();
    for (const auto& s : doc["sources"]) {
      if (studio::name_of(s) == "Mic") return s["muted"].get<bool>();
    }
    return false;
  }
  std::shared_ptr<engine::testing::ManualClock> manual_ = std::make_shared<engine::testing::ManualClock>();
  std::shared_ptr<MicHost> host_;
  AwayState state_;
};

TEST_F(AwayModeTest, AMinuteOfQuietPutsBrbOnAndTwoTalkingSecondsTakeItOff) {
  base::testing::LogCapture log("corvalith_show::away");
  // The first check starts the run at 1 s, so the 60th sees 59 seconds of quiet and the 61st sees
  // the full 60.
  EXPECT_EQ(checks(60, kQuiet), "Live") << "the first quiet second starts the minute";
  EXPECT_EQ(checks(1, kQuiet), "BRB");
  EXPECT_TRUE(log.contains("away: quiet a while, BRB on minutes=1"));
  EXPECT_FALSE(mic_muted()) << "the show's microphones stay open to hear the streamer";

  EXPECT_EQ(checks(1, kTalk), "BRB") << "one talking second isn't enough";
  EXPECT_EQ(checks(1, kQuiet), "BRB");
  // The quiet check in between set the count back to 0, so this is again the first talking second.
  EXPECT_EQ(checks(1, kTalk), "BRB") << "talking, quiet, talking";
  EXPECT_EQ(checks(1, kTalk), "Live");
  EXPECT_TRUE(log.contains("away: talking again, BRB off"));
}

TEST_F(AwayModeTest, ABrbSomeoneElsePutOnIsNeverTouched) {
  ASSERT_TRUE(run(set_brb(*engine_, kManualBrb, true, {})));
  // Seventy checks are past the minute, but with the scene already on, away mode makes no claim
  // and so has nothing to take off later.
  EXPECT_EQ(checks(70, kQuiet), "BRB");
  EXPECT_EQ(checks(3, kTalk), "BRB");
  EXPECT_FALSE(state_.our_brb);
}

TEST_F(AwayModeTest, AGapBetweenChecksOrAStreamThatIsntLiveStartsTheQuietOver) {
  go_live(false);
  // Checks while not live store no quiet time; otherwise the next 50 would put BRB on at once.
  EXPECT_EQ(checks(70, kQuiet), "Live");
  go_live(true);
  EXPECT_EQ(checks(50, kQuiet), "Live");
  // These 5000 ms plus the 1000 ms of the next check make 6000, over the limit, so the 49 seconds
  // gathered so far are lost.
  manual_->advance(kAwayGapMs);  // the computer slept: the next check comes 6 s late
  EXPECT_EQ(checks(60, kQuiet), "Live");
  EXPECT_EQ(checks(1, kQuiet), "BRB");

  go_live(false);
  // The live test comes before the meters are read, so the talking has no effect here.
  EXPECT_EQ(checks(1, kTalk), "BRB") << "leaving live forgets away mode's BRB; it stays on";
  EXPECT_FALSE(state_.our_brb);
}

}  // namespace
}  // namespace corvalith::show
