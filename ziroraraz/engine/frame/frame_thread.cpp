/*
 * Turns two environment variables into words and applies the priority to the calling thread. The
 * floating-point mode is set first, then the kernel is asked for a nice value or round-robin
 * scheduling. A refusal is only logged, and the thread runs on.
 */
#include "ziroraraz/engine/frame/frame_thread.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/log.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::engine"};
constexpr int kHighestNice = -10;
constexpr int kAboveNice = -5;
constexpr int kRoundRobinPriority = 10;

// Text that isn't valid UTF-8 counts as unset. The view points into the environment itself, so it
// must not be kept across a change to that variable.
std::optional<std::string_view> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || !base::valid_utf8(v)) return std::nullopt;
  return std::string_view(v);
}

}  // namespace

std::string_view frame_priority_word(std::optional<std::string_view> value) {
  if (value == "normal") return "normal";
  if (value == "above") return "above";
  if (value == "mmcss") return "mmcss";
  return "highest";
}

std::string_view power_throttling_word(std::optional<std::string_view> value) {
  return value == "on" ? "Windows'" : "off";
}

// Must run on the thread it is meant for: both the SSE control register and the scheduling belong
// to one thread.
void set_frame_thread_priority() {
  // Flush-to-zero and denormals-are-zero: tiny floats in mixing code become 0
  // instead of slow denormals.
  _mm_setcsr(_mm_getcsr() | 0x8040);
  const auto priority = frame_priority_word(env_text("CORVALITH_FRAME_PRIORITY"));
  const auto throttling = power_throttling_word(env_text("CORVALITH_FRAME_THROTTLING"));
  int failed = 0;
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  if (priority == "highest" || priority == "above") {
    // Linux keeps nice values per thread, hence the thread id. errno is saved at once, before
    // logging can overwrite it.
    if (::setpriority(PRIO_PROCESS, tid, priority == "highest" ? kHighestNice : kAboveNice) != 0) failed = errno;
  } else if (priority == "mmcss") {
    sched_param p{};
    p.sched_priority = kRoundRobinPriority;
    if (::sched_setscheduler(0, SCHED_RR, &p) != 0) failed = errno;
  }
  base::log_info(kTarget, "the frame loop's place priority={} power_throttling={}", priority, throttling);
  if (failed != 0) {
    base::log_debug(kTarget, "the frame loop kept the system's default e={} what=priority", std::strerror(failed));
  }
}

}  // namespace corvalith::ziroraraz
