// From the engine's scenes to what the compositor draws: one scene item becomes a
// DrawItem (animations applied, its source's texture or its nested scene), a scene
// becomes a list of them, and a canvas at a moment becomes one list or the two
// lists of a running transition, with the stinger and the top layer in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ziroraraz/engine/engine_state.hpp"
#include "ziroraraz/gpu/draw_item.hpp"
#include "ziroraraz/gpu/transition.hpp"

namespace corvalith::ziroraraz {

// The item at the scene's elapsed time for a canvas of that size and audience (0 any,
// 1 stream, 2 recording), or nothing when it cannot be drawn (its source has no
// picture on the card yet, a nested scene is missing or nested too deep).
[[nodiscard]] std::optional<DrawItem> build_draw_item(const EngineState& state, const SceneItem& item,
                                                      std::uint64_t elapsed_ms, std::uint32_t depth,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint8_t audience);

// The visible items of a scene that count for the audience, with the scene's own
// elapsed time at `now` (engine clock).
[[nodiscard]] std::vector<DrawItem> build_scene_draw_list(const EngineState& state, const std::string& scene,
                                                          std::uint64_t now_ns, std::uint32_t width,
                                                          std::uint32_t height, std::uint8_t audience);

struct SingleLayout {
  std::vector<DrawItem> items;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using CanvasLayout = std::variant<SingleLayout, TransitionFrame>;

[[nodiscard]] CanvasLayout layout_canvas(const EngineState& state, std::uint32_t width, std::uint32_t height,
                                         const std::optional<std::string>& scene, std::uint64_t now_ns,
                                         std::uint8_t audience);

// The ease of the Move transition: 4x³ below one half, else (x − 1)(2x − 2)² + 1.
[[nodiscard]] float move_ease(float x);

}  // namespace corvalith::ziroraraz
