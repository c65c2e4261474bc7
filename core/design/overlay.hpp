// Overlays: a canvas of widgets that a browser source shows over the stream.
// The check an overlay passes before it is stored, and small operations:
// an overlay from a design scene, a widget's settings from a widget design,
// and whether an overlay plays sound or shows the product mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/design/scene.hpp"
#include "core/design/widget.hpp"

namespace corvalith::core {

// An overlay's name: 1 to 60 characters.
inline constexpr std::size_t kMaxOverlayName = 60;

// The design an overlay was made from.
struct DesignRef {
  std::string id;
  std::string scene;      // the key of the design's screen
  bool branded = false;   // keeps the product mark
  bool follows = false;   // laid out again when the design is saved
  bool operator==(const DesignRef&) const = default;
};
CORVALITH_JSON_RECORD(DesignRef);

struct Overlay {
  std::string id;
  std::string name;
  std::string token;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Widget> widgets;
  std::int64_t updated_at = 0;
  std::optional<DesignRef> design;
  bool operator==(const Overlay&) const = default;
};
CORVALITH_JSON_RECORD(Overlay);

inline constexpr std::size_t kMaxOverlayWidgets = 40;
// The sizes an overlay's canvas may have, in pixels, both ends included.
inline constexpr std::int32_t kMinCanvasWidth = 320;
inline constexpr std::int32_t kMaxCanvasWidth = 7680;
inline constexpr std::int32_t kMinCanvasHeight = 180;
inline constexpr std::int32_t kMaxCanvasHeight = 4320;
[[nodiscard]] bool canvas_in_bounds(std::int64_t width, std::int64_t height) noexcept;
inline constexpr std::size_t kMaxWidgetSettingsBytes = 65'536;

namespace overlay_error {
struct BadOverlayName {};
struct BadCanvas {};
struct TooManyWidgets {
  std::size_t limit = kMaxOverlayWidgets;
};
struct OutOfCanvas {
  std::string id;
};
struct BadSettings {
  std::string id;
};
struct DuplicateId {
  std::string id;
};
struct BadTransform {
  std::string id;
};
struct LayerSettings {
  std::string id;
  std::string message;
};
struct LabelSettings {
  std::string id;
  std::string message;
};
struct WidgetSettings {
  std::string id;
  std::string message;
};
}  // namespace overlay_error

struct OverlayError
    : std::variant<overlay_error::BadOverlayName, overlay_error::BadCanvas, overlay_error::TooManyWidgets,
                   overlay_error::OutOfCanvas, overlay_error::BadSettings, overlay_error::DuplicateId,
                   overlay_error::BadTransform, overlay_error::LayerSettings, overlay_error::LabelSettings,
                   overlay_error::WidgetSettings> {
  using variant::variant;
};

// "the canvas must be between 320×180 and 7680×4320", "widget 'w1': ...".
std::string core_validation_error_fmt(const OverlayError& e);

// Whether the overlay may be stored: name, canvas, widget count, then each
// widget's id, box, settings size, transform and its kind's settings, then
// the design link. The first failure is the answer.
std::optional<OverlayError> validate_overlay(const Overlay& o);

Overlay scene_to_overlay(const Scene& scene, std::string id, std::optional<DesignRef> design);

// The settings of a widget that uses a widget design: the design's config
// with its style, id and brand flag set in it.
json::Value widget_config_from_design(const WidgetContent& design, std::string_view design_id, bool branded);

// A music, sound or effects layer, hidden or not.
bool overlay_plays_sound(const Overlay& o);
// A visible brand layer.
bool overlay_shows_mark(const Overlay& o);

}  // namespace corvalith::core
