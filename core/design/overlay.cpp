/*
 * Checks overlays before they are used, puts the errors into words and builds overlays and widget
 * settings from designs. validate_overlay stops at the first problem and returns it as a variant,
 * which core_validation_error_fmt turns into a sentence. The two functions at the end answer
 * questions about an overlay from the types of its layers.
 */
#include "core/design/overlay.hpp"

#include <fmt/format.h>

#include <cmath>
#include <set>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/design/checks/design_layer_check.hpp"
#include "core/labels/label_config_check.hpp"
#include "core/design/checks/widget_config_check.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

CORVALITH_JSON_RECORD_FORM(DesignRef, "DesignRef", field("id", &DesignRef::id), field("scene", &DesignRef::scene),
                           field("branded", &DesignRef::branded, json::kDefault),
                           field("follows", &DesignRef::follows, json::kDefault))

CORVALITH_JSON_RECORD_FORM(Overlay, "Overlay", field("id", &Overlay::id), field("name", &Overlay::name),
                           field("token", &Overlay::token), field("width", &Overlay::width),
                           field("height", &Overlay::height), field("widgets", &Overlay::widgets),
                           field("updated_at", &Overlay::updated_at), field("design", &Overlay::design))

namespace {

// One overload for each kind of error and no catch-all, so a new alternative in OverlayError won't
// compile until it has its text here.
struct ErrorText {
  std::string operator()(const overlay_error::BadOverlayName&) const {
    return "the name can't be empty or longer than 60 characters";
  }
  // The limits are spelled out in this text, while canvas_in_bounds tests constants, so both must
  // change together. TooManyWidgets avoids this by carrying its limit.
  std::string operator()(const overlay_error::BadCanvas&) const {
    return "the canvas must be between 320\u00D7180 and 7680\u00D74320";
  }
  std::string operator()(const overlay_error::TooManyWidgets& e) const {
    return fmt::format("an overlay can hold at most {} widgets", e.limit);
  }
  std::string operator()(const overlay_error::OutOfCanvas& e) const {
    return fmt::format("widget '{}' is outside the canvas or has no size", e.id);
  }
  std::string operator()(const overlay_error::BadSettings& e) const {
    return fmt::format("widget '{}': settings must be an object under 64 KB", e.id);
  }
  std::string operator()(const overlay_error::DuplicateId& e) const {
    return fmt::format("two widgets share the id '{}'", e.id);
  }
  std::string operator()(const overlay_error::BadTransform& e) const {
    return fmt::format("widget '{}': rotation must be -360 to 360 degrees and opacity 0 to 1", e.id);
  }
  std::string operator()(const overlay_error::LayerSettings& e) const {
    return fmt::format("layer '{}': {}", e.id, e.message);
  }
  std::string operator()(const overlay_error::LabelSettings& e) const {
    return fmt::format("label '{}': {}", e.id, e.message);
  }
  std::string operator()(const overlay_error::WidgetSettings& e) const {
    return fmt::format("widget '{}': {}", e.id, e.message);
  }
};

}  // namespace

std::string core_validation_error_fmt(const OverlayError& e) {
  // The cast hands std::visit the variant that OverlayError is built on.
  return std::visit(ErrorText{}, static_cast<const OverlayError::variant&>(e));
}

// Both ends are allowed, and each side is tested by itself, so the aspect ratio is free.
bool canvas_in_bounds(std::int64_t width, std::int64_t height) noexcept {
  return width >= kMinCanvasWidth && width <= kMaxCanvasWidth && height >= kMinCanvasHeight &&
         height <= kMaxCanvasHeight;
}

std::optional<OverlayError> validate_overlay(const Overlay& o) {
  // Counts characters, not bytes, and leaves out blanks at the ends: a name of three spaces counts
  // as 0 and is refused. The name itself isn't changed.
  const auto name_chars = base::count_chars(base::trim(o.name));
  if (name_chars == 0 || name_chars > kMaxOverlayName) return overlay_error::BadOverlayName{};
  if (!canvas_in_bounds(o.width, o.height)) return overlay_error::BadCanvas{};
  if (o.widgets.size() > kMaxOverlayWidgets) return overlay_error::TooManyWidgets{kMaxOverlayWidgets};
  // Holds views into the ids of o.widgets, which stay put because o is const during the call.
  std::set<std::string_view> ids;
  for (const auto& w : o.widgets) {
    if (!ids.insert(w.id).second) return overlay_error::DuplicateId{w.id};
    // The sums are made in 64 bits so that a large position plus a large size can't wrap round and
    // seem to fit. On a canvas 1920 wide, x 1820 with w 100 ends at 1920 and passes; x 1821
    // doesn't.
    const std::int64_t right = std::int64_t{w.x} + w.w;
    const std::int64_t bottom = std::int64_t{w.y} + w.h;
    if (w.w < 1 || w.h < 1 || w.x < 0 || w.y < 0 || right > o.width || bottom > o.height)
      return overlay_error::OutOfCanvas{w.id};
    // The size is that of the written JSON text in bytes. The checks further down rely on config
    // being an object from here on.
    if (!w.config.is_object() || json::value_to_text(w.config).size() > kMaxWidgetSettingsBytes)
      return overlay_error::BadSettings{w.id};
    // NaN fails every comparison, so without isfinite it would slip through the range tests.
    // Exactly -360, 360, 0 and 1 are allowed.
    if (!std::isfinite(w.rotation) || std::fabs(w.rotation) > 360 || !std::isfinite(w.opacity) || w.opacity < 0 ||
        w.opacity > 1)
      return overlay_error::BadTransform{w.id};
    if (w.kind == WidgetKind::Layer) {
      if (auto m = validate_layer_config(w.config)) return overlay_error::LayerSettings{w.id, to_text(*m)};
      // Layers have a check of their own and skip the widget and style checks below. Labels don't:
      // after their own check they go through those too.
      continue;
    }
    if (w.kind == WidgetKind::Label) {
      if (auto r = validate_label_config(w.config); !r) return overlay_error::LabelSettings{w.id, to_text(r.error())};
    }
    if (auto m = validate_widget_config(w.kind, w.config)) return overlay_error::WidgetSettings{w.id, to_text(*m)};
    // A style is optional, but one that is there must be valid.
    if (const auto style = w.config.find("style"); style != w.config.end()) {
      if (auto m = validate_design_style(*style)) return overlay_error::WidgetSettings{w.id, to_text(*m)};
    }
  }
  // No widget is at fault here, so "design" stands in for the id and the message reads "layer
  // 'design': the design link is damaged". The lengths are sizes, not character counts: an id of
  // 80 passes, one of 81 doesn't.
  if (o.design && (o.design->id.empty() || o.design->id.size() > 80 || o.design->scene.empty() ||
                   o.design->scene.size() > 40))
    return overlay_error::LayerSettings{"design", "the design link is damaged"};
  return std::nullopt;
}

// Leaves token and updated_at as a new Overlay has them, for the caller to fill, and doesn't
// validate the result.
Overlay scene_to_overlay(const Scene& scene, std::string id, std::optional<DesignRef> design) {
  Overlay o;
  o.id = std::move(id);
  o.name = scene.name;
  o.widgets = scene.layers;
  o.design = std::move(design);
  o.width = scene.width;
  o.height = scene.height;
  return o;
}

json::Value widget_config_from_design(const WidgetContent& design, std::string_view design_id, bool branded) {
  json::Value config = design.config;
  // Settings that aren't an object have no place for the three members and go back unchanged.
  // Otherwise members of the same names are overwritten in the copy, and the design stays as it
  // was.
  if (!config.is_object()) return config;
  config["style"] = design.style;
  config["design_id"] = std::string(design_id);
  config["branded"] = branded;
  return config;
}

// Hidden widgets count here as well, whereas overlay_shows_mark passes over them.
bool overlay_plays_sound(const Overlay& o) {
  for (const auto& w : o.widgets) {
    const auto t = layer_type(w);
    if (t == "music" || t == "sound" || t == "fx") return true;
  }
  return false;
}

bool overlay_shows_mark(const Overlay& o) {
  for (const auto& w : o.widgets) {
    if (!w.hidden && layer_type(w) == "brand") return true;
  }
  return false;
}

}  // namespace corvalith::core
