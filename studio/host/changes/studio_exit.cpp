#include "studio/host/changes/studio_exit.hpp"

#include <optional>
#include <utility>

#include "base/log.hpp"
#include "store/durable/save_worker.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/studio_cell.hpp"
#include "studio/services/delay_drain.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};
}

bool close_studio_at_exit(const StudioContext& context, ExitDeadlines deadlines) {
  auto taken = take_studio_state_at_exit();
  if (!taken) return false;
  const bool clean = drain_studio_outputs(take_studio_outputs(*taken), deadlines.drain);
  // A delayed stream's last seconds can't outlive the program: they are dropped
  // rather than sent by threads the quit doesn't wait for.
  cut_draining_delays();
  if (taken->stage) {
    // An unclean close keeps the session marker for the next start to report.
    (void)close_studio(*taken, context, !clean);
  } else {
    release_studio_views(*taken);
  }
  taken.reset();
  if (!store::wait_for_saves(deadlines.saves)) base::log_warn(kTarget, "a scene save was still waiting at exit");
  return clean;
}

}  // namespace corvalith::studio
