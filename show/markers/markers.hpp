// Stream markers: a timestamped note on the stream's timeline, stored, shown to
// the page as the live "marker" frame and, with the built-in Studio, set as a
// chapter of the running recording.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "core/model/moment_kind.hpp"
#include "core/model/platform.hpp"
#include "core/moments/moment_exports.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

inline constexpr std::int64_t kMarkerDayMs = 86'400'000;
inline constexpr std::string_view kMarkerSinceRule = "since: a time in the past, in Unix milliseconds.";

// The stored marker; a failed store publishes nothing and sets no chapter. A
// missing or refusing Studio never fails it.
[[nodiscard]] async::Task<engine::EngineResult<core::Marker>> add_marker(const engine::Engine& engine,
                                                                       std::string label, core::MomentKind kind,
                                                                       std::optional<core::Platform> platform,
                                                                       bool clip);

// Oldest first, at most 5,000, from `since` on; without it from the live
// stream's start, else the last 24 hours.
[[nodiscard]] async::Task<engine::EngineResult<std::vector<core::Marker>>> list_markers(
    const engine::Engine& engine, std::optional<std::int64_t> since);

// The recording chapter's name: the label without control characters, at most 100 characters.
[[nodiscard]] std::string recording_chapter_name(std::string_view label);

// The live stream's start when a platform is live and the start is known.
[[nodiscard]] std::optional<std::int64_t> live_stream_started_at(const engine::Engine& engine);

}  // namespace corvalith::show
