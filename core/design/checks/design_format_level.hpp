// The tests behind a design's format number: layers that need format 2,
// text settings that need format 3, and the product-mark layer.
#pragma once

#include <span>

#include "base/json/value_fwd.hpp"
#include "core/design/widget.hpp"

namespace corvalith::core {

// A layer widget whose settings hold "countdown_look" "roll", or "drift" as
// "anim"'s "loop".
bool layers_need_format_2(std::span<const Widget> widgets);

// Settings whose "text_anim" is one of the format-3 text animations, or
// whose "text_loop" is a text other than "none".
bool text_anim_needs_format_3(const json::Value& config);

// A layer widget whose settings' "type" is "brand".
bool is_brand_mark_layer(const Widget& widget);

}  // namespace corvalith::core
