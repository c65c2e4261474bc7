/*
 * Checks the pairing of samples and the 30-second limit.
 */
#include "ziroraraz/source/listener_buffer.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

TEST(ListenerBuffer, MonoAndThirtySeconds) {
  ListenerBuffer b;
  std::vector<float> block(2048, 0.5F);
  block.push_back(9.0F);  // unpaired, ignored
  b.push_block(block, 48000);
  EXPECT_EQ(b.samples().size(), 1024U);
  // With the first push this makes 1501 * 1024 = 1,537,024 samples, enough to pass the limit.
  for (int i = 0; i < 1500; ++i) b.push_block(block, 48000);
  EXPECT_EQ(b.samples().size(), 1'440'000U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
