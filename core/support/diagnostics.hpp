// The support report's findings: from the gathered facts, the five newest
// streams, the likely causes of trouble (each with a severity, a stable code
// and texts for the streamer and for support) and the report with every free
// text redacted.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/support/support_report.hpp"

namespace corvalith::core {

inline constexpr std::size_t kReportStreams = 5;

// Critical causes first, then warnings, then info; within one severity by
// code. Stream figures come from the five newest streams only. Nothing
// remarkable gives an empty list.
std::vector<LikelyCause> compute_likely_causes(const SupportReportInput& input);

// Keeps the five newest streams (by start, newest first, equal starts in
// their given order), finds the causes, drops the scan-only members and
// redacts every free text with the given secrets and user names; the build
// constants of `app`, the streams' platforms, numbers and flags stay.
SupportReport prepare_support_report(SupportReportInput input, std::span<const std::string> secrets,
                                     std::span<const std::string> user_names);

}  // namespace corvalith::core
