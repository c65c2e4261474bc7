// Whether a RIST receiver answers at a rist:// address, on the profile its
// options and key select: RTCP probes every 500 ms (a sender report and an
// echo request), a main-profile login answered when one is configured, until
// the first echo answer or a deadline of 3 s (6 s with a login).
#pragma once

#include <chrono>
#include <expected>

#include "base/async/task.hpp"
#include "golive/direct/direct_checks.hpp"
#include "golive/direct/link_error.hpp"

namespace corvalith::golive {

// The measured round trip, or why the receiver couldn't be reached.
async::Task<std::expected<std::chrono::microseconds, LinkError>> reach_rist(DirectDestination destination);

}  // namespace corvalith::golive
