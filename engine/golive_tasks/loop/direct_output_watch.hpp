// The watch of one destination the Studio sends itself (SRT, RIST, WebRTC):
// once a second it reads the direct output's status from the Studio into the
// destination's status, so the go-live views and loop see it like any other;
// when told to stop, or when the Studio no longer knows the output, it closes
// the output and takes the destination out of the running ones.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "golive/destination_status.hpp"
#include "golive/status_updates.hpp"
#include "golive/stop_flag.hpp"

namespace corvalith::studio {
class StudioHost;
}

namespace corvalith::engine {

// What one status answer says; `last_bytes` is the byte count of the answer before.
struct DirectReading {
  golive::DestinationState state;
  std::uint32_t kbps = 0;
  std::uint64_t dropped = 0;
  std::optional<golive::LinkStats> link;
};
[[nodiscard]] DirectReading read_direct_status(const json::Value& answer, std::uint64_t& last_bytes);

// Runs until `stop` holds true or its sender is gone, or the Studio answers an
// error or null. `mark` is the running entry's own, so a newer entry of the
// same id is left alone.
async::Task<void> golive_stats_task(EngineRef engine, std::string id, golive::StopReceiver stop,
                                    std::shared_ptr<studio::StudioHost> host, golive::StatusWriter status,
                                    std::shared_ptr<const bool> mark);

inline constexpr std::string_view kDirectFailedReason = "Couldn't send to the server.";
inline constexpr std::string_view kDirectReconnectingReason = "The server dropped the connection; trying again.";

}  // namespace corvalith::engine
