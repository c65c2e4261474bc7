// The whole transform of one scene item written in one step, as while the user
// drags, resizes or crops it in the preview, so it is built to be called many times
// a second: for an item directly in a scene that the running engine shows, the
// engine's copy of the item is replaced in place and the document isn't handed to
// the engine again. An item inside a group refits the group around its members.
#pragma once

#include <cstdint>
#include <string_view>

#include "studio/document/item_view.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

// The item's description (its frame on the canvas for an item in a group).
[[nodiscard]] StageResult<ItemView> apply_item_transform(Stage& stage, std::string_view scene, std::int64_t id,
                                                         const ItemBox& box);

// While one lives, edits change the document only; the value it found comes back
// when it goes, so a batch inside a batch leaves the outer one paused.
class SyncPause {
 public:
  explicit SyncPause(Stage& stage) : stage_(stage), was_(stage.sync_paused) { stage.sync_paused = true; }
  ~SyncPause() { stage_.sync_paused = was_; }
  SyncPause(const SyncPause&) = delete;
  SyncPause& operator=(const SyncPause&) = delete;
  [[nodiscard]] bool outer_pause() const { return was_; }

 private:
  Stage& stage_;
  bool was_;
};

}  // namespace corvalith::studio
