#include "ziroraraz/audio/thread/audio_thread_registration.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cerrno>
#include <cstring>

#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::audio"};
// Flush-to-zero (0x8000) and denormals-are-zero (0x0040): effect tails decaying
// into denormals would otherwise cost the mix dearly on silence.
constexpr unsigned kDenormalsOff = 0x8040;
// Above the frame loop's real-time priority: a late sound block is heard, a late
// frame only repeated.
constexpr int kAudioPriority = 12;
// The highest of the normal priorities a thread may ask for without being real-time.
constexpr int kHighestNice = -10;

}  // namespace

AudioThreadRegistration register_audio_thread() {
  _mm_setcsr(_mm_getcsr() | kDenormalsOff);
  AudioThreadRegistration reg;
  sched_param before{};
  if (pthread_getschedparam(pthread_self(), &reg.previous_policy, &before) == 0) {
    reg.previous_priority = before.sched_priority;
  }
  sched_param want{};
  want.sched_priority = kAudioPriority;
  // pthread_setschedparam answers the error rather than setting errno.
  const int refused = pthread_setschedparam(pthread_self(), SCHED_RR, &want);
  if (refused == 0) {
    reg.registered = true;
    return reg;
  }
  base::log_debug(kTarget, "MMCSS Audio registration failed; falling back to THREAD_PRIORITY_HIGHEST e={}",
                  std::strerror(refused));
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kHighestNice);
  return reg;
}

void revert_audio_thread(const AudioThreadRegistration& registration) {
  if (!registration.registered) return;
  sched_param before{};
  before.sched_priority = registration.previous_priority;
  (void)pthread_setschedparam(pthread_self(), registration.previous_policy, &before);
}

}  // namespace corvalith::ziroraraz
