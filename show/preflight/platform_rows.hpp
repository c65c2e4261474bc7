// The checklist's platform rows (is each platform the show uses connected?)
// and its stream-info rows (may the program change the stream info there?).
#pragma once

#include "base/async/task.hpp"
#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

void add_platform_rows(PreflightRun& run);
// Only when the show applies a stream-info preset; a failed accounts read adds nothing.
[[nodiscard]] async::Task<void> add_stream_info_rows(PreflightRun& run);

}  // namespace corvalith::show
