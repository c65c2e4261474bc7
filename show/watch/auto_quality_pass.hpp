// Auto quality, one pass per live tick: with go-live destinations every encode
// group has its own level and a change goes to that group's encoder; without,
// one level applies to the Studio's stream. The Studio is asked to apply a
// changed level; when it refuses, the level goes back. An accepted change
// tells the streamer through the "auto_quality" live alert.
#pragma once

#include <cstdint>

#include "base/async/task.hpp"
#include "core/show/live_watch.hpp"

namespace corvalith::engine {
class Engine;
}

namespace corvalith::show {

inline constexpr std::uint8_t kLowestQuality = 40;
inline constexpr std::uint8_t kFullQuality = 100;

// `dropped`: the running count of the Studio's main stream output.
[[nodiscard]] async::Task<void> run_auto_quality(const engine::Engine& engine, std::int64_t now_ms,
                                                 std::uint64_t dropped);

// The lowest group level while auto quality keeps any, else the stream's.
[[nodiscard]] std::uint8_t auto_quality_level(const engine::Engine& engine);

// The alert for a level the Studio accepted: raised below full, cleared at full.
[[nodiscard]] core::LiveAlert auto_quality_alert(std::uint8_t level);

}  // namespace corvalith::show
