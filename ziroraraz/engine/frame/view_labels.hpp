// Labels the Studio puts over a view (the multiview's scene names): each one's text is
// drawn once, when the labels are set, at a size that follows the area it labels, and
// kept with the view for its drawing thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziroraraz/picture/picture_file.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint32_t kViewLabelBackground = 0xAA000000;  // black at alpha 170

// A label as the caller gives it; rectangle, colours and flags are the drawing's.
struct ViewLabel {
  std::array<float, 4> rect{};  // x, y, width, height
  std::array<std::uint32_t, 2> colors{};
  std::uint32_t flags = 0;
  std::optional<std::string> text;
  float size = 0.0F;  // the height in pixels of the area it labels
};

struct PreparedViewLabel {
  ViewLabel label;
  std::optional<Picture> picture;  // the drawn text, when it has one
  float font_size = 0.0F;
  std::uint32_t outline_width = 0;
  std::uint32_t background = kViewLabelBackground;
};

using ViewLabelValues = std::array<std::pair<float, float>, 2>;

struct ViewLabels {
  std::vector<PreparedViewLabel> labels;  // in the given order
  ViewLabelValues values{};
};

// 7% of the labelled height within 12..48 pixels; the outline 1.5% within 2..10, whole.
[[nodiscard]] float view_label_font_size(float size);
[[nodiscard]] std::uint32_t view_label_outline_width(float size);

}  // namespace corvalith::ziroraraz
