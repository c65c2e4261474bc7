// The checklist's scene rows: each scene the show settings name must exist
// in the producer, spelled exactly.
#pragma once

#include "base/async/task.hpp"
#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

// Also keeps the program scene for the later rows. A failed scene list gives
// one "scenes" warning instead.
[[nodiscard]] async::Task<void> add_scene_rows(PreflightRun& run);

}  // namespace corvalith::show
