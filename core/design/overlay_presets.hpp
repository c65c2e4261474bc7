// New overlays: the widgets of the four presets on a 1920 by 1080 canvas,
// and widgets moved and resized for another canvas, with pictures keeping
// their proportions and text sizes following the smaller scale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/design/overlay.hpp"
#include "core/design/widget.hpp"

namespace corvalith::core {

enum class OverlayPreset : std::uint8_t { Starter, AlertsOnly, ChatOnly, Blank };
CORVALITH_JSON_ENUM(OverlayPreset);

inline constexpr std::int32_t kPresetCanvasWidth = 1920;
inline constexpr std::int32_t kPresetCanvasHeight = 1080;

std::vector<Widget> overlay_preset_widgets(OverlayPreset preset);

// A copy of the list for a canvas of to_w by to_h; unchanged when a size is
// 0 or less or the canvas stays the same.
std::vector<Widget> scale_widgets(std::span<const Widget> widgets, std::int32_t from_w, std::int32_t from_h,
                                  std::int32_t to_w, std::int32_t to_h);

// Scales one number member of a JSON object when it lies within [min, max],
// keeping the result there; a float stays a float (one decimal), an integer
// an integer.
void scale_config_number(json::Value& object, std::string_view member, double factor, double min, double max);

// A new overlay from an existing one: empty id and token for the caller to
// give, the widgets scaled to `size` (the source's size when none), and the
// design link kept without following the design.
Overlay copy_overlay_scaled(const Overlay& source, std::string name,
                            std::optional<std::pair<std::int32_t, std::int32_t>> size);

}  // namespace corvalith::core
