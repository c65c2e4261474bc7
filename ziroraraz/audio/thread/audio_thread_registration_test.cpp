/*
 * Checks what registering does to a thread's float mode and scheduling, when real time is granted
 * and when it is refused. Each test works on a short-lived thread, because these settings belong
 * to the calling thread and would otherwise stay with the test runner.
 */
#include "ziroraraz/audio/thread/audio_thread_registration.hpp"

#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cfloat>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"

namespace corvalith::ziroraraz {
namespace {

struct Scheduling {
  // -1 marks a value that could not be read.
  int policy = -1;
  int priority = -1;
};

Scheduling scheduling_now() {
  Scheduling s;
  sched_param p{};
  if (pthread_getschedparam(pthread_self(), &s.policy, &p) == 0) s.priority = p.sched_priority;
  return s;
}

// Capabilities belong to each thread: this one gives up the right to real-time
// scheduling, as an ordinary user's thread has it.
bool drop_nice_right() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  // Reading the present sets first lets the write below take away a single right and keep the
  // others.
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  data[CAP_SYS_NICE / 32].effective &= ~(1U << (CAP_SYS_NICE % 32));
  return ::syscall(SYS_capset, &header, data) == 0;
}

TEST(AudioThreadRegistration, DenormalsAreReadAndWrittenAsZero) {
  float from_denormal = 1;
  float to_denormal = 1;
  std::thread([&] {
    (void)register_audio_thread();
    // FLT_MIN is the smallest normal float, so an eighth of it is denormal; volatile keeps the
    // arithmetic at run time, under the thread's own float mode.
    volatile float denormal = FLT_MIN / 8;
    volatile float small = FLT_MIN;
    volatile float one = 1;
    from_denormal = denormal * one;
    to_denormal = small / 8;
  }).join();
  // Compared outside the thread, where a denormal would not pass for zero.
  EXPECT_EQ(from_denormal, 0.0F);
  EXPECT_EQ(to_denormal, 0.0F);
}

TEST(AudioThreadRegistration, ARefusedRegistrationFallsBackAndIsNotReverted) {
  base::testing::LogCapture log("ziroraraz::audio");
  AudioThreadRegistration reg{true, -1, -1};
  Scheduling after_revert;
  std::thread([&] {
    ASSERT_TRUE(drop_nice_right());
    reg = register_audio_thread();
    revert_audio_thread(reg);
    after_revert = scheduling_now();
  }).join();
  // A real-time priority limit can grant the request even without the capability.
  if (reg.registered) GTEST_SKIP() << "this system grants real-time scheduling to every thread";
  // The fallback changes only the nice value, so the policy was never real time.
  EXPECT_EQ(after_revert.policy, SCHED_OTHER);
  EXPECT_EQ(log.count("debug MMCSS Audio registration failed; falling back to THREAD_PRIORITY_HIGHEST e="), 1U);
}

TEST(AudioThreadRegistration, AGrantedRegistrationRunsRealTimeUntilReverted) {
  AudioThreadRegistration reg;
  Scheduling during;
  Scheduling after;
  std::thread([&] {
    reg = register_audio_thread();
    during = scheduling_now();
    revert_audio_thread(reg);
    after = scheduling_now();
  }).join();
  if (!reg.registered) GTEST_SKIP() << "this system refuses real-time scheduling here";
  EXPECT_EQ(during.policy, SCHED_RR);
  EXPECT_GT(during.priority, 0);
  EXPECT_EQ(after.policy, SCHED_OTHER);
  EXPECT_EQ(after.priority, 0);
}

}  // namespace
}  // namespace corvalith::ziroraraz
