/*
 * Checks that the two volume conversions agree at the floor: a multiplier of 0.00001 is
 * 20*log10(0.00001) = -100 dB, yet -100 dB goes back to exactly 0, not to 0.00001.
 */
#include "server/obsws/obsws_input_audio_requests.hpp"

#include <gtest/gtest.h>

namespace corvalith::server {
namespace {

TEST(ObswsInputAudio, VolumeMultipliersAndDecibelsMeetAtMinus100) {
  struct Case { double mul, db; };
  const Case to_db[] = {{1, 0}, {0, -100}, {0.00001, -100}, {0.1, -20}, {20, 26.0206}};
  for (const auto& c : to_db) EXPECT_NEAR(volume_db_from_multiplier(c.mul), c.db, 1e-4) << c.mul;
  EXPECT_EQ(volume_multiplier(-100), 0.0);
  EXPECT_EQ(volume_multiplier(-140), 0.0);
  EXPECT_NEAR(volume_multiplier(-20), 0.1, 1e-12);
  EXPECT_EQ(volume_multiplier(0), 1.0);
}

}  // namespace
}  // namespace corvalith::server
