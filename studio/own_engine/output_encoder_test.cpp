// The sound bitrate an output of the Studio's engine asks for, from the settings'
// sound bitrate.
#include "studio/own_engine/output_encoder.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

TEST(OutputEncoder, TheSoundBitrateIsHeldTo64Through320) {
  struct Case {
    std::uint32_t settings;
    std::uint32_t want;
  };
  const Case cases[] = {{0, 64}, {48, 64}, {64, 64}, {65, 65}, {160, 160}, {320, 320}, {321, 320}, {500, 320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    auto encoder = default_encoder_settings("obs_x264");
    encoder.audio_kbps = c.settings;
    EXPECT_EQ(output_sound_kbps(encoder), c.want);
  }
}

}  // namespace
}  // namespace corvalith::studio
