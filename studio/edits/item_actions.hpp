// The one-click actions of a scene item's menu: show or hide, lock, fit or stretch
// to the canvas, centre, reset, flip and turn in place, move in the stack,
// duplicate, remove, and its blending, scale filter and output.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json/declare.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

enum class ItemAction : std::uint8_t {
  Show, Hide, Lock, Unlock, Fit, Remove, Up, Down, Top, Bottom, Stretch, Center, Reset,
  FlipH, FlipV, RotateCw, RotateCcw, Rotate180, Duplicate,
  BlendNormal, BlendAdditive, BlendSubtract, BlendScreen, BlendMultiply, BlendLighten, BlendDarken,
  BlendMethodDefault, BlendMethodSrgbOff,
  ScaleOff, ScalePoint, ScaleBicubic, ScaleBilinear, ScaleLanczos, ScaleArea,
  StreamAndRecording, StreamOnly, RecordingOnly,
};
CORVALITH_JSON_ENUM(ItemAction);

// The body of the item edit request: {"do": action}.
struct DoBody {
  ItemAction action = ItemAction::Show;
  bool operator==(const DoBody&) const = default;
};
CORVALITH_JSON_RECORD(DoBody);

[[nodiscard]] StageResult<void> edit_scene_item(Stage& stage, std::string_view scene, std::int64_t id,
                                                ItemAction action);

}  // namespace corvalith::studio
