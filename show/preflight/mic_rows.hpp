// The checklist's rows for the show's own microphones: muted in the
// producer, or (on the Studio) not muted but silent while it listened.
#pragma once

#include "base/async/task.hpp"
#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

// Only with a producer.
[[nodiscard]] async::Task<void> add_mic_rows(PreflightRun& run);

}  // namespace corvalith::show
