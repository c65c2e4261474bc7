// The notices that tell the page what the start had to work around: each
// damaged setting and saved record left out, an empty database file with its
// newest backup, a staged backup that was refused.
#pragma once

#include <vector>

#include "engine/bus/notice.hpp"
#include "engine/settings/start_report.hpp"

namespace corvalith::engine {

[[nodiscard]] std::vector<Notice> start_report_notices(const StartReport& report);

}  // namespace corvalith::engine
