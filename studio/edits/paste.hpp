// A copied item pasted into a scene, in the same collection or another one made
// elsewhere: new sources under free names and new uuids, every reference between
// them pointed at the copies, each kind checked to run here; and a scene duplicated
// with its sources shared and its groups copied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"
#include "studio/edits/scene_items.hpp"

namespace corvalith::studio {

struct Pasted {
  ItemView item;
  std::vector<std::string> notes;  // what the paste changed on its own
};
[[nodiscard]] StageResult<Pasted> paste_source(Stage& stage, std::string_view scene, const ClipboardCopy& copy);

// The copy placed right after the scene in the main canvas's list.
[[nodiscard]] StageResult<void> duplicate_scene(Stage& stage, std::string_view scene, std::string_view new_name);

}  // namespace corvalith::studio
