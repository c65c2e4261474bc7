// Panic mode, the streamer's one-press lock-down for raids and abuse: alerts
// paused, speech stopped and emptied, the page told; switching it off lets
// them run again. It never survives a restart. The chat-mode changes on the
// platforms are not made here: the engine holds no platform connector that
// can set chat modes, so every platform list in the answer is empty.
#pragma once

#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// The chat modes applied on one platform, by their names, in the order applied.
struct PlatformModes {
  core::Platform platform = core::Platform::Twitch;
  std::vector<std::string> modes;
};

// Moves to `on` even when already there, repeating every step.
[[nodiscard]] async::Task<std::vector<PlatformModes>> set_panic_mode(EngineRef engine, bool on);
// The tray's and the hotkey's toggle: the opposite of what holds now.
[[nodiscard]] async::Task<void> toggle_panic_mode(EngineRef engine);

}  // namespace corvalith::engine
