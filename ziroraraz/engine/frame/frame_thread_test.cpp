/*
 * Checks the exact matching of the setting words, and that denormal results become zero on a
 * thread that has set itself up.
 */
#include "ziroraraz/engine/frame/frame_thread.hpp"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <thread>

namespace corvalith::ziroraraz {
namespace {

TEST(FrameThread, PriorityAndThrottlingWordsCompareExactly) {
  EXPECT_EQ(frame_priority_word(std::nullopt), "highest");
  EXPECT_EQ(frame_priority_word("normal"), "normal");
  EXPECT_EQ(frame_priority_word("above"), "above");
  EXPECT_EQ(frame_priority_word("Above"), "highest");
  EXPECT_EQ(frame_priority_word("realtime"), "highest");
  EXPECT_EQ(power_throttling_word(std::nullopt), "off");
  EXPECT_EQ(power_throttling_word("on"), "Windows'");
  EXPECT_EQ(power_throttling_word("on "), "off");
}

TEST(FrameThread, TheCallingThreadFlushesDenormals) {
  unsigned csr = 0;
  float product = 1;
  // A thread of its own keeps the changed float mode and priority away from the test runner.
  std::thread([&] {
    set_frame_thread_priority();
    csr = _mm_getcsr();
    // volatile forces the multiplication to happen at run time, under the thread's float mode,
    // instead of being folded by the compiler.
    volatile float tiny = 1e-20F;
    product = tiny * tiny;  // 1e-40 would be a denormal: flushed to zero
  }).join();
  EXPECT_EQ(csr & 0x8040U, 0x8040U);
  EXPECT_EQ(product, 0.0F);
}

}  // namespace
}  // namespace corvalith::ziroraraz
