// The checklist's rows for the show's cameras: in the scene that goes live,
// shown, and (on the Studio) not black.
#pragma once

#include "base/async/task.hpp"
#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

// Only with a producer and a scene to look in.
[[nodiscard]] async::Task<void> add_camera_rows(PreflightRun& run);

}  // namespace corvalith::show
