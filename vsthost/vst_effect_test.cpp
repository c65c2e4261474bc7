/*
 * Checks the switched-off factory, the retry pauses, the slot table, and the bridge run against a
 * real test helper process. The bridge tests call make_hosted_vst_effect directly, since the usual
 * factory gives no effect here, and feed blocks because blocks are what set off starts. The Safe
 * Mode flag, slot table and environment are process-wide, so one test's changes can reach the
 * next.
 */
#include "vsthost/vst_effect.hpp"

#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "vsthost/safe_mode.hpp"
#include "vsthost/vst_slots.hpp"

namespace corvalith::vsthost {
namespace {

using Clock = std::chrono::steady_clock;

TEST(VstEffect, HostingIsSwitchedOffHereWithItsReason) {
  EXPECT_EQ(make_vst_effect(0, 48'000), nullptr);
  EXPECT_TRUE(list_vst_plugins().empty());
  EXPECT_EQ(vst_unavailable_reason(), "VST plugins come to this system with their sandbox (Mac only for now).");
  // Safe Mode's reason takes precedence over the switched-off one; the flag is put back because
  // other tests share it.
  set_vsts_disabled(true);
  EXPECT_EQ(vst_unavailable_reason(), "VST plugins are disabled in Safe Mode.");
  set_vsts_disabled(false);
  EXPECT_EQ(find_vst_effect(12345), nullptr);
}

TEST(VstEffect, RetryPausesDoubleFromTwoSecondsUpToAMinute) {
  std::vector<long> got;
  for (std::uint32_t t = 0; t < 7; ++t) got.push_back(static_cast<long>(vst_retry_pause(t).count()));
  // From t = 5 on the exponent stays at 6, and 2^6 = 64 is cut to 60.
  EXPECT_EQ(got, (std::vector<long>{2, 4, 8, 16, 32, 60, 60}));
}

TEST(VstEffect, TheSlotTableSharesASlotForTheSameFourTextsAndTakesTheNewState) {
  // Other tests add slots to the same table, so only the growth is compared: three registrations,
  // two new slots.
  const std::size_t before = list_vst_slots().size();
  const std::uint32_t a = register_vst_slot(VstSlot{"Mic", "Reverb", "/p.vst3", "c", {1}});
  const std::uint32_t again = register_vst_slot(VstSlot{"Mic", "Reverb", "/p.vst3", "c", {2}});
  const std::uint32_t other = register_vst_slot(VstSlot{"Mic", "Reverb 2", "/p.vst3", "c", {3}});
  EXPECT_EQ(a, again);
  EXPECT_NE(a, other);
  EXPECT_EQ(vst_slot_info(a)->state, std::vector<std::uint8_t>{2});
  store_vst_state(a, {7});
  EXPECT_EQ(vst_slot_info(a)->state, std::vector<std::uint8_t>{7});
  store_vst_state(99'999, {1});
  EXPECT_FALSE(vst_slot_info(99'999));
  EXPECT_EQ(list_vst_slots().size(), before + 2);
}

// Blocks until the effect processes again (a helper started) or time runs out.
bool processes_within(VstEffect& e, std::chrono::seconds limit) {
  std::vector<float> l(256, 0.5F);
  std::vector<float> r(256, 0.5F);
  const auto until = Clock::now() + limit;
  // Timed by the real clock, so a frozen effect clock can't make this loop endless.
  while (Clock::now() < until) {
    if (e.process(l, r)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(VstEffect, AHelperThatCrashesIsTornDownAndStartedAgainAfterItsPause) {
  ::setenv("CORVALITH_VST_HELPER", CORVALITH_VST_TEST_HELPER, 1);
  ::setenv("GAIN_HELPER_MODE", "crash_after=3", 1);
  const std::uint32_t slot = register_vst_slot(VstSlot{"Mic", "Gain", "/gain.vst3", "g", {}});
  Clock::time_point now = Clock::now();
  // A start thread reads the clock too when its start fails, hence the lock.
  std::mutex now_lock;
  auto effect = make_hosted_vst_effect(slot, 48'000, [&] {
    std::lock_guard g(now_lock);
    return now;
  });
  ASSERT_TRUE(processes_within(*effect, std::chrono::seconds(10)));
  std::shared_ptr<Live> live = find_vst_effect(slot);
  ASSERT_EQ(live, effect->live());
  EXPECT_TRUE(vst_is_running(*live));
  std::vector<float> l(256, 0.5F);
  std::vector<float> r(256, 0.5F);
  // The test helper ends after its third answer; the bound of 20 keeps a helper that stays alive
  // from hanging the test.
  for (int i = 0; i < 20 && vst_is_running(*live); ++i) (void)effect->process(l, r);
  EXPECT_EQ(vst_problem(*live), std::optional<std::string>(kHelperCrashed));
  (void)effect->process(l, r);  // tears the dead helper down
  // The successful start had left the count at 0, and the teardown adds one.
  EXPECT_EQ(live->tries.load(), 1U);
  EXPECT_FALSE(processes_within(*effect, std::chrono::seconds(1)));  // the clock has not moved
  {
    std::lock_guard g(now_lock);
    // Exactly the first pause, which suffices as a start is refused only while the time is before
    // next_try.
    now += std::chrono::seconds(2);
  }
  ::setenv("GAIN_HELPER_MODE", "", 1);
  EXPECT_TRUE(processes_within(*effect, std::chrono::seconds(10)));
  EXPECT_EQ(live->tries.load(), 0U);
  EXPECT_EQ(vst_problem(*live), std::nullopt);
}

TEST(VstEffect, AMissingSlotFailsEveryStartWithItsReasonAndTheEditorSaysSo) {
  ::setenv("CORVALITH_VST_HELPER", CORVALITH_VST_TEST_HELPER, 1);
  // No such slot is registered, so the start fails before it looks for a helper program.
  auto effect = make_hosted_vst_effect(4'000'000'000U, 48'000);
  EXPECT_EQ(vst_show_editor(*effect->live(), true).error(), "it's still starting");
  std::vector<float> l(8);
  std::vector<float> r(8);
  (void)effect->process(l, r);
  // The flag is cleared after the problem is recorded, so once it reads false the text can be
  // checked.
  for (int i = 0; i < 200 && effect->live()->starting.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(vst_problem(*effect->live()), std::optional<std::string>("this filter has no plugin"));
  EXPECT_EQ(vst_show_editor(*effect->live(), true).error(), "this filter has no plugin");
}

TEST(VstEffect, FetchingTheStateStoresItInTheSlot) {
  ::setenv("CORVALITH_VST_HELPER", CORVALITH_VST_TEST_HELPER, 1);
  ::setenv("GAIN_HELPER_MODE", "", 1);
  const std::vector<std::uint8_t> saved = encode_vst_state(std::vector<std::uint8_t>{5, 6}, std::vector<std::uint8_t>{7});
  const std::uint32_t slot = register_vst_slot(VstSlot{"Mic", "State", "/s.vst3", "s", saved});
  auto effect = make_hosted_vst_effect(slot, 48'000);
  ASSERT_TRUE(processes_within(*effect, std::chrono::seconds(10)));
  // Emptied so that the saved bytes can come back only through the fetch.
  store_vst_state(slot, {});
  EXPECT_EQ(vst_fetch_state(*effect->live()), saved);
  EXPECT_EQ(vst_slot_info(slot)->state, saved);
  EXPECT_FALSE(vst_changed(*effect->live()));
}

}  // namespace
}  // namespace corvalith::vsthost
