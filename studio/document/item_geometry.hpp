// Where an item's picture lies: the size of the picture its source delivers (from
// the running engine, else worked out from the document), that size after the
// filters that act on the item, and the item's frame in its holder (the scene, or
// the group that holds it): the affine map the engine draws it with,
// a, b (one picture pixel right), c, d (one pixel down), e, f (the top-left corner
// of the cropped picture).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/json/value.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/stage.hpp"
#include "ziroraraz/gpu/item_rect.hpp"

namespace corvalith::studio {

using PictureSize = std::pair<std::uint32_t, std::uint32_t>;

// (0, 0) when there is no size. Colour sources, scenes, groups and clones have one
// from the document; clone chains end after eight links or on a loop.
[[nodiscard]] PictureSize source_picture_size(Stage& stage, std::string_view name);
// After the enabled filters that act on the item (its own list when it has one),
// without the margins a shadow or a padding crop adds around the picture.
[[nodiscard]] PictureSize size_after_filters(Stage& stage, std::string_view name, const json::Value* item);

// The item's transform as the engine reads it.
[[nodiscard]] ziroraraz::GraphTransform item_transform_of(const json::Value& item);
// compute_item_rect over a transform and a picture size.
[[nodiscard]] Affine item_rect(const ziroraraz::GraphTransform& transform, PictureSize size);
// The item's frame in its holder, from its source's size after filters.
[[nodiscard]] Affine item_placement(Stage& stage, const json::Value& item);
// The lengths of the frame's axes (at least 0.000001), with the signs of the item's scale.
[[nodiscard]] std::pair<float, float> item_effective_scale(Stage& stage, const json::Value& item);
// The inverse of a frame; none when it is squashed flat (|det| < 1e-9) or not finite.
[[nodiscard]] std::optional<Affine> invert_frame(const Affine& frame);
[[nodiscard]] std::optional<Affine> item_frame_inverse(Stage& stage, const json::Value& item);
// The cropped picture's size (each crop taken off in turn, stopping at 0).
[[nodiscard]] PictureSize cropped_size(const ziroraraz::GraphTransform& transform, PictureSize size);

// A point through a frame, with and without its translation.
[[nodiscard]] std::pair<float, float> map_point(const Affine& m, float x, float y);
[[nodiscard]] std::pair<float, float> map_vector(const Affine& m, float x, float y);

}  // namespace corvalith::studio
