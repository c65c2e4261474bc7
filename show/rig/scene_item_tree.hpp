// Reading the Studio's scene-item lists: finding an item by its source's name,
// and whether a list can show any picture. Pure: no waiting, no locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value_fwd.hpp"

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

}  // namespace corvalith::show
