// The scenes shown inside a scene, found in its items' JSON form, so that the
// live watch covers every scene really on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/value_fwd.hpp"

namespace corvalith::studio {

struct NestedScene {
  std::string name;
  std::uint32_t depth = 0;
  bool operator==(const NestedScene&) const = default;
};

// Appends, in document order, every visible item of kind "scene" with a name,
// at `depth` + 1; groups are walked at the same depth, and a hidden item hides
// everything under it. Anything but an array finds nothing.
void collect_visible_nested_scenes(const json::Value& items, std::vector<NestedScene>& found, std::uint32_t depth);

}  // namespace corvalith::studio
