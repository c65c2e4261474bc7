// A clip: the replay buffer saved through the rig, recorded as a "clip"
// marker, and its vertical copy started when the settings ask for one. The
// clip route, the chat's clip command and the voice clip all save this way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "core/moments/moment_exports.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

inline constexpr std::string_view kClipLabel = "Clip saved";

struct SavedClip {
  core::Marker marker;
  std::optional<std::string> path;  // when the rig names the file (OBS does, the Studio doesn't)
};

// The label is trimmed; empty, it is "Clip saved". A marker that can't be
// stored fails the clip, though the replay file stays saved.
[[nodiscard]] async::Task<engine::EngineResult<SavedClip>> save_clip(const engine::Engine& engine,
                                                                     std::optional<std::string> label);

}  // namespace corvalith::show
