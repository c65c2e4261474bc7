// The task that keeps one direct destination (SRT, SRTLA, RIST, WHIP) on the
// air while it is wanted: it waits for the hub's stream, runs one attempt
// after another, retries after a growing, capped, jittered delay that a stop
// ends at once, and gives up for the stream by the destination's limit.
#pragma once

#include <memory>

#include "base/async/task.hpp"
#include "golive/direct/direct_outcome.hpp"
#include "golive/status_updates.hpp"
#include "golive/stop_flag.hpp"

namespace corvalith::golive {

// One attempt by the destination's kind.
async::Task<DirectOutcome> run_direct_attempt(const DirectDestination& destination, MediaHub& hub,
                                              StatusWriter& status, std::uint64_t generation);

// Ends only through `stop` (true, or its sender gone) or the hub going away;
// the status then reads "stopped".
async::Task<void> direct_supervisor(DirectDestination destination, std::shared_ptr<MediaHub> hub,
                                    StatusWriter status, StopReceiver stop);

// The "failed" reason and detail: a text of up to 60 characters is the reason
// itself; a longer one goes to the detail under a short reason.
[[nodiscard]] std::pair<std::string, std::optional<std::string>> direct_failure_text(const LinkError& error);

}  // namespace corvalith::golive
