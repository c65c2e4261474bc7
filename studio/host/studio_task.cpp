/*
 * Logs how many milliseconds a posted task waited when it starts late; late_start_ms makes the
 * decision, and no value from it means silence.
 */
#include "studio/host/studio_task.hpp"

#include "base/log.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};
}

void note_late_start(std::chrono::steady_clock::time_point posted_at) {
  if (auto ms = late_start_ms(posted_at, std::chrono::steady_clock::now())) {
    base::log_warn(kTarget, "the window's thread took a while to get to a Studio task waited_ms={}", *ms);
  }
}

}  // namespace corvalith::studio
