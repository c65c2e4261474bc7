// The checklist's Studio-only scene rows: a starting or live scene that would
// show black, and the live scene's other microphones that nobody would hear.
#pragma once

#include "base/async/task.hpp"
#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

[[nodiscard]] async::Task<void> add_picture_rows(PreflightRun& run);
[[nodiscard]] async::Task<void> add_other_mic_rows(PreflightRun& run);

}  // namespace corvalith::show
