// How much of this computer's encoding going live from the built-in Studio takes,
// for the Studio's saved settings or for settings the user is about to save: the
// Studio's own verdict ("ok", "limit", "over" or "unknown") with its figures. Nothing
// is saved and no output changes.
#pragma once

#include <optional>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "studio/host/outputs/stream_output_info.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

class Engine;

// Whether the saved destinations ask the Studio for more than its main stream.
struct BudgetStreams {
  bool enhanced = false;  // an enabled destination uses Twitch enhanced broadcasting
  bool light = false;     // an enabled main-canvas RTMP destination takes the lighter stream
  friend bool operator==(const BudgetStreams&, const BudgetStreams&) = default;
};
[[nodiscard]] BudgetStreams budget_streams(const golive::GoLiveConfig& config);

// Asks the Studio for its outputs and this computer and caches a report that
// reads; without a Studio, or without a report that reads, the cache keeps the
// one before. Answers the cache as it then is (none when nothing was cached).
[[nodiscard]] async::Task<std::optional<studio::StreamOutputInfo>> refresh_studio_output_info(const Engine& engine);

// `settings` none: the Studio's own. Settings that don't read as Studio settings, or
// break their limits, are refused before the Studio is asked.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_encode_budget(const Engine& engine,
                                                                          std::optional<json::Value> settings);

}  // namespace corvalith::engine
