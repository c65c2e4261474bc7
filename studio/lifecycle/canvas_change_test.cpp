// The sound settings reach the Stage: the monitoring speakers and the two sound
// switches are kept for the next engine start, and a settings save never starts
// an engine for them.
#include "studio/lifecycle/canvas_change.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(SoundSettings, TheSpeakersAndSwitchesWaitForTheEnginesStart) {
  StudioSettings settings;
  settings.monitoring = std::pair<std::string, std::string>{"USB headphones", "alsa_output.usb"};
  settings.true_peak = true;
  settings.low_latency_audio = true;
  const auto wanted = engine_rates_of(settings);
  EXPECT_EQ(wanted.monitoring_device, std::optional<std::string>("alsa_output.usb"));

  auto stage = testing::stage_of(R"({"sources":[]})", Canvas{64, 36, 30});
  ASSERT_TRUE(apply_sound_settings(*stage, wanted));
  EXPECT_EQ(stage->services.engine.monitoring_device, std::optional<std::string>("alsa_output.usb"));
  EXPECT_TRUE(stage->services.engine.true_peak);
  EXPECT_TRUE(stage->services.engine.low_latency_audio);
  auto engine = stage->engine.read();
  ASSERT_TRUE(engine);
  EXPECT_FALSE(**engine) << "a settings save starts no engine";

  settings.monitoring = std::pair<std::string, std::string>{"Default", "default"};
  EXPECT_EQ(engine_rates_of(settings).monitoring_device, std::nullopt);
}

}  // namespace
}  // namespace corvalith::studio
