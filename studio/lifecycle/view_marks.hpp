// What a view draws over its picture: the frame of every item of the scene the page
// asked frames for, the picked items with their handles, and the distance guides of
// the first picked one. Frames are in canvas pixels; thicknesses in view pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ziroraraz/gpu/preview/preview_outline.hpp"

namespace corvalith::studio {

struct ItemView;

struct ViewMarks {
  std::vector<ziroraraz::PreviewOutline> outlines;
  std::optional<float> guides;  // the guide lines' thickness
  friend bool operator==(const ViewMarks&, const ViewMarks&) = default;
};

// `items` top first, as the scene lists them (a group's items after it); `picked`
// the selected ids of this scene, the primary first; `scale` physical pixels per
// page pixel. Items the same colour each time: by their place in the scene.
[[nodiscard]] ViewMarks view_marks(const std::vector<ItemView>& items, const std::vector<std::int64_t>& picked,
                                   bool frames, bool guides, double scale);

}  // namespace corvalith::studio
