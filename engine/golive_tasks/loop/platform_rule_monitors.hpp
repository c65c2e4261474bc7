// The platform rules a live stream breaks, watched per switched-on Twitch,
// YouTube and Kick destination on the hub it reads: a bitrate that stays
// above the platform's maximum, keyframes further apart than it takes. The
// main loop feeds the watches every tick; each destination's row shows what
// they found.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "golive/destination_view.hpp"
#include "golive/golive_config.hpp"
#include "golive/hub/media_hub.hpp"

namespace corvalith::engine {

class GoLiveState;

using FeedKey = std::pair<std::string, std::string>;  // destination id, feed name

void update_platform_rule_monitors(Engine& engine,
                                   std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// The records of destinations switched off or moved to another feed go.
void prune_platform_rule_monitors(GoLiveState& state, const std::set<FeedKey>& keep);

// Bitrate first, then keyframes; each detail begins with the platform's label
// and is the row's rule sentence too.
[[nodiscard]] std::vector<golive::DestinationIssue> platform_rule_findings(GoLiveState& state,
                                                                           const golive::DestinationConfig& d,
                                                                           const std::string& feed,
                                                                           const golive::MediaHub& hub);

}  // namespace corvalith::engine
