// Whether a design may be kept or offered: its format number, id, name,
// description, origin, product mark, and the test of its content kind
// (alert looks, theme scenes, one scene as an overlay, a widget's style and
// settings). Also the range test of a look's motion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/design/checks/design_problem.hpp"
#include "core/design/design.hpp"
#include "core/look/alert_motion.hpp"

namespace corvalith::core {

namespace design_check {
struct Ok {
  bool operator==(const Ok&) const = default;
};
// Made by a newer version of the program.
struct TooNew {
  std::uint32_t schema = 0;
  bool operator==(const TooNew&) const = default;
};
struct Invalid {
  std::string message;
  bool operator==(const Invalid&) const = default;
};
}  // namespace design_check

struct DesignCheck : std::variant<design_check::Ok, design_check::TooNew, design_check::Invalid> {
  using variant::variant;
};

DesignCheck validate_design(const Design& d);
[[nodiscard]] std::optional<DesignProblem> validate_alert_content(const AlertContent& c);
[[nodiscard]] std::optional<DesignProblem> validate_theme_content(const ThemeContent& c);
// `path` is "content", or "content.scenes[2]" for a theme's scene.
[[nodiscard]] std::optional<DesignProblem> validate_scene(const Scene& s, std::string_view path);
[[nodiscard]] std::optional<DesignProblem> validate_widget_design(const WidgetContent& c);
// A mark layer in a theme's or a scene's layers.
bool design_has_mark_layer(const Design& d);
[[nodiscard]] std::optional<DesignProblem> validate_motion(std::string_view path, const Motion& m);

// 1 to 80 bytes of ASCII letters, digits, ".", "-" and "_".
bool is_design_id(std::string_view id);

}  // namespace corvalith::core
