// The portrait canvas beside the main one: its own scenes in their own order, its
// current scene and its switch, all kept under "/corvalith/vertical". A scene belongs
// to one canvas only; the vertical one is always 1080 by 1920. (Its current scene is
// set with set_vertical_scene, a scene's canvas size read with scene_picture_size.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio {

inline constexpr std::uint32_t kVerticalWidth = 1080;
inline constexpr std::uint32_t kVerticalHeight = 1920;

struct VerticalSceneEntry {
  std::string name;
  std::size_t items = 0;  // held directly; 0 for a scene that is gone
  bool current = false;
  bool operator==(const VerticalSceneEntry&) const = default;
};

struct VerticalCanvasView {
  std::vector<VerticalSceneEntry> scenes;
  std::string current_scene;
  std::uint32_t width = kVerticalWidth;
  std::uint32_t height = kVerticalHeight;
  bool operator==(const VerticalCanvasView&) const = default;
};

// A copy of "/corvalith/vertical" whatever it holds; none when it isn't there.
[[nodiscard]] std::optional<json::Value> vertical_state(Stage& stage);
// None while the canvas is off ("on" anything but true).
[[nodiscard]] std::optional<VerticalCanvasView> vertical_canvas_view(Stage& stage);
// On again with its scenes; the first time, with a new scene of that name as its only one.
[[nodiscard]] StageResult<void> vertical_on(Stage& stage, std::string_view scene);
// Off; scenes, order and current scene stay. No vertical state: nothing changes.
void vertical_off(Stage& stage);
// A new scene listed on the vertical canvas only; refused while the canvas is off.
[[nodiscard]] StageResult<void> add_vertical_scene(Stage& stage, std::string_view scene);

}  // namespace corvalith::studio
