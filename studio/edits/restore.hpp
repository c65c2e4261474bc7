// A saved copy of the whole document put back in place of the live one (undo and
// redo, and a batch edit that failed half way): what the copy says about scenes,
// sources and items wins, but what is on air doesn't go back in time, and every
// source the frozen program copies still show is brought back if the copy lacks it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

void restore_snapshot(Stage& stage, const json::Value& saved);

struct BoxEntry {
  std::int64_t id = 0;
  float x = 0, y = 0, width = 0, height = 0;
};
// Several items of one scene placed at once, all or nothing.
[[nodiscard]] StageResult<std::vector<ItemView>> set_item_boxes(Stage& stage, std::string_view scene,
                                                                const std::vector<BoxEntry>& entries);

}  // namespace corvalith::studio
