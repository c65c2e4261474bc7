// Big moments of a live stream (a large tip, a raid, a chat spike ...): each
// one becomes a marker, and as the settings ask, a clip of the moment and a
// Twitch stream marker. Only the marker is waited for, so a slow replay save
// or platform call never holds up the event pipeline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "connector/connector.hpp"
#include "core/model/moment_kind.hpp"
#include "core/model/platform.hpp"
#include "core/moments/moments_config.hpp"
#include "engine/engine.hpp"

namespace corvalith::show {

// Failures are logged; a marker that can't be saved starts nothing else.
[[nodiscard]] async::Task<void> record_moment(engine::EngineRef engine, core::MomentsConfig moments, std::string label,
                                              core::MomentKind kind, std::optional<core::Platform> platform);

// Saves the replay through the rig and marks the marker clipped; no rig or no
// replay buffer ends it quietly.
[[nodiscard]] async::Task<void> clip_moment(engine::EngineRef engine, std::int64_t marker_id);

[[nodiscard]] async::Task<void> add_twitch_marker(connector::ConnectorHandle twitch, std::string label);

}  // namespace corvalith::show
