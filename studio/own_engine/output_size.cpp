/*
 * Gives an output request its size and, when that differs from the picture's, the scaling from the
 * picture to it.
 */
#include "studio/own_engine/output_size.hpp"

#include <string_view>

#include "ziroraraz/gpu/draw_item.hpp"

namespace corvalith::studio {

namespace {

ziroraraz::ScaleFilter filter_named(std::string_view name) {
  using F = ziroraraz::ScaleFilter;
  if (name == "bilinear") return F::Bilinear;
  if (name == "lanczos") return F::Lanczos;
  if (name == "area") return F::Area;
  if (name == "point") return F::Point;
  return F::Bicubic;
}

}  // namespace

std::uint32_t rescale_side(std::uint32_t side) {
  if (side < 3) return 2;
  return side - side % 2;
}

void apply_output_size(ziroraraz::OutputRequest& request, const EncoderSettings& encoder, std::uint32_t base_width,
                       std::uint32_t base_height) {
  auto [width, height] = encoder.output_size.value_or(std::pair{base_width, base_height});
  // Only an asked size is rounded: 1281 by 719 becomes 1280 by 718, while a picture's own odd size
  // passes unchanged.
  if (encoder.output_size) {
    width = rescale_side(width);
    height = rescale_side(height);
  }
  request.width = width;
  request.height = height;
  // With equal sizes the request's scaling stays as it came in.
  if (width == base_width && height == base_height) return;
  request.scaling = {base_width, base_height, static_cast<std::uint8_t>(filter_named(encoder.scale_filter))};
}

}  // namespace corvalith::studio
