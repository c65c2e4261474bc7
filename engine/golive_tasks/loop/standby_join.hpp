// Whether a standby backup can join the stream on air when its primary drops:
// it is fed from the encode that is live now, so a platform limit that encode
// breaks, a key frame spacing it doesn't keep or a codec the backup doesn't
// take keeps the backup off, with a sentence that says why.
#pragma once

#include <optional>
#include <string>

#include "engine/engine.hpp"
#include "golive/golive_config.hpp"
#include "golive/stream_stats.hpp"

namespace corvalith::engine {

// The encode on air, as the backup would find it.
struct LiveStreamFacts {
  bool from_studio = false;  // the Studio sends it (else an external OBS)
  golive::StreamStats stats;  // of the backup's picture
  bool ignore_service_limits = false;
};

// None when the backup can join; else one sentence that begins with `label`.
[[nodiscard]] std::optional<std::string> backup_join_refusal(const golive::DestinationConfig& d,
                                                             const std::string& label, const LiveStreamFacts& facts);

// The same for the engine's stream now.
[[nodiscard]] std::optional<std::string> backup_join_check(const Engine& engine, const golive::GoLiveConfig& config,
                                                           const golive::DestinationConfig& d);

// The reconcile's check before it starts a standby backup: a refusal is
// logged and shown with the destination, and the backup isn't started.
[[nodiscard]] bool standby_may_join(const Engine& engine, const golive::GoLiveConfig& config,
                                    const golive::DestinationConfig& d);

}  // namespace corvalith::engine
