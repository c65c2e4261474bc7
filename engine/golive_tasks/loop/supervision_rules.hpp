// The rules the main loop applies once a second while a stream is live: tell
// the user once about each destination that failed and, once every enabled one
// has, stop the Studio's own stream and end the show; and let a standby backup
// stand in for a destination that has not been live for 10 s (and step back
// once it has been live again for 10 s).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "core/show/show_session.hpp"
#include "engine/engine.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::seconds kFailoverHold{10};

async::Task<void> check_failed_destinations(EngineRef engine);

// Ends the running show with the failure as its reason: its waiting steps are
// called off, and a session not yet ended gets the failed "stream" step.
// Answers the session to publish, if it changed.
[[nodiscard]] std::optional<core::ShowSession> end_show_after_failure(const Engine& engine, const std::string& reason);

// The failure reason of the first enabled main-picture destination when every
// one of them runs and has failed; none otherwise.
[[nodiscard]] std::optional<std::string> every_enabled_destination_failed(Engine& engine,
                                                                          const golive::GoLiveConfig& config);

// Skipped for this tick when `golive_lock` is busy.
async::Task<void> supervise_standby_backups(EngineRef engine,
                                            std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace corvalith::engine
