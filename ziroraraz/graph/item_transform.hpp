// A scene item's placement read from the item object's loose keys ("pos", "rot",
// "scale", "align", "bounds_type", "bounds_align", "bounds", "crop_*"). Never fails.
#pragma once

#include "base/json/value.hpp"
#include "ziroraraz/gpu/item_rect.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] GraphTransform parse_item_transform(const json::Value& item);

}  // namespace corvalith::ziroraraz
