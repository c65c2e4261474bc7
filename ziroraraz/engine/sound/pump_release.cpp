#include "ziroraraz/engine/sound/pump_release.hpp"

#include <system_error>
#include <thread>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {
constexpr base::LogTarget kTarget{"ziroraraz::engine"};
thread_local bool t_releasing = false;
}  // namespace

void release_held_elsewhere(std::shared_ptr<void> held) {
  try {
    std::thread([held = std::move(held)]() mutable {
      async::name_current_thread("corvalith-sound-drop");
      held.reset();
    }).detach();
  } catch (const std::system_error& e) {
    // The lambda never ran: `held` was moved into it and is released with it here.
    base::log_warn(kTarget, "couldn't let a sound go off the pump's thread error={}", e.what());
  }
}

PumpReleasingMark::PumpReleasingMark() : outer_(!t_releasing) { t_releasing = true; }
PumpReleasingMark::~PumpReleasingMark() {
  if (outer_) t_releasing = false;
}
bool pump_is_releasing() { return t_releasing; }

}  // namespace corvalith::ziroraraz
