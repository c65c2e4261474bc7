// Whether a scene, through its nested scenes, holds visible items meant only for the
// other side (only the stream when the recording asks, or the reverse): such a scene
// draws apart for each side instead of sharing one picture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ziroraraz/engine/scene_item.hpp"

namespace corvalith::ziroraraz {

using SceneItems = std::map<std::string, std::vector<SceneItem>>;

// `target`: kAudienceBoth (every item counts as shown), kAudienceStream or
// kAudienceRecording. Callers start at depth 0; nesting past 8 is not followed.
// A visible item that is not a scene and shows in the target, found through visible
// nested scenes that show in it.
[[nodiscard]] bool scene_shows_on(const SceneItems& scenes, const std::string& scene, std::uint32_t depth,
                                  std::uint8_t target);
[[nodiscard]] bool scene_has_items_elsewhere(const SceneItems& scenes, const std::string& scene,
                                             std::uint32_t depth, std::uint8_t target);

}  // namespace corvalith::ziroraraz
