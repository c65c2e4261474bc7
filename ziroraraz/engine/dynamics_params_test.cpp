/*
 * Checks the numbers derived from each kind of dynamics filter, the listener buffer's mixing down
 * and length cap, and the rules by which VST slots are shared and updated. The slot test counts
 * the whole registry, so it relies on no other slots having been registered in the same process.
 */
#include "ziroraraz/engine/dynamics_params.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ziroraraz/engine/vst_slots.hpp"

namespace corvalith::ziroraraz {
namespace {

TEST(DynamicsParams, SlopesAndMakeUpByKind) {
  using namespace audio_effect;
  struct Case {
    AudioEffect filter;
    DynamicsParams want;
  };
  const float nan = std::nanf("");
  // A ratio of 4 gives slope 1 - 1/4 = 0.75, the expander's 2 gives 1 - 2 = -1, and 20 dB of
  // make-up is a gain of 10. NaN must turn into a default, and a kind without dynamics, such as
  // Gain, gets threshold -18, slope 0 and gain 1.
  const Case cases[] = {
      {Compressor{{4, -10, 6, 60, 0}}, {-10, 0.75F, 1}},
      {Compressor{{0.5F, nan, 6, 60, nan}}, {-18, 0, 1}},
      {Expander{2, -30, 10, 50, 20, true}, {-30, -1, 10}},
      {UpwardCompressor{1.5F, -20, 10, 50, 0, 10}, {-20, 0, 1}},
      {UpwardCompressor{nan, nan, 10, 50, 0, 10}, {-20, 0.5F, 1}},
      {Limiter{-3, 60}, {-3, 1, 1}},
      {Gain{6}, {-18, 0, 1}},
  };
  for (const auto& c : cases) {
    const auto got = dynamics_params(c.filter);
    EXPECT_FLOAT_EQ(got.threshold_db, c.want.threshold_db);
    EXPECT_FLOAT_EQ(got.slope, c.want.slope);
    EXPECT_FLOAT_EQ(got.makeup_gain, c.want.makeup_gain);
  }
}

TEST(ListenerBuffer, MonoAndThirtySeconds) {
  ListenerBuffer b;
  std::vector<float> block(2048, 0.5F);
  block.push_back(9.0F);  // unpaired, ignored
  push_listener_block(b, block, 48000);
  EXPECT_EQ(b.samples.size(), 1024U);
  for (int i = 0; i < 1500; ++i) push_listener_block(b, block, 48000);
  // 1501 blocks of 1024 mono samples make 1,537,024, more than the cap of 30 s * 48,000 =
  // 1,440,000.
  EXPECT_EQ(b.samples.size(), 1'440'000U);
}

TEST(VstSlots, SameFourTextsShareASlotAndTakeTheNewState) {
  const auto a = register_vst_slot({"Mic", "Reverb", "/v.so", "c1", {1}});
  const auto again = register_vst_slot({"Mic", "Reverb", "/v.so", "c1", {2}});
  const auto other = register_vst_slot({"Mic", "Reverb 2", "/v.so", "c1", {3}});
  EXPECT_EQ(a, again);
  EXPECT_NE(a, other);
  EXPECT_EQ(vst_slot(a)->state, std::vector<std::uint8_t>{2});
  set_vst_slot_state(a, {7});
  EXPECT_EQ(vst_slot(a)->state, std::vector<std::uint8_t>{7});
  // Setting the state of an unknown slot must not create it, which the lookup and the count of 2
  // below confirm.
  set_vst_slot_state(999, {1});
  EXPECT_FALSE(vst_slot(999));
  EXPECT_EQ(list_vst_slots().size(), 2U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
