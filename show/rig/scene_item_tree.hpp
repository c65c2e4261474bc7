// Reading the Studio's scene-item lists: finding an item by its source's name,
// whether a list can show any picture, and whether a scene carries sound only.
// Pure: no waiting, no locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "obs/control/scene_audio_only.hpp"

namespace corvalith::show {

struct FoundItem {
  std::int64_t id = 0;
  bool visible = true;
  bool operator==(const FoundItem&) const = default;
};

// Depth first in document order; a group's own name is tested before its members.
[[nodiscard]] std::optional<FoundItem> find_scene_item(const json::Value& items, std::string_view name);

// True when a visible item may show a picture; the names of visible nested
// scenes are appended to `nested` for the caller to walk.
[[nodiscard]] bool scene_items_show_picture(const json::Value& items, std::vector<std::string>& nested);

// Over a map of scene name to its item list (a JSON object), each nested scene
// once; a nested scene the map doesn't hold is passed over.
[[nodiscard]] obs::AudioOnly studio_scene_is_audio_only(const json::Value& scenes, std::string_view scene);

}  // namespace corvalith::show
