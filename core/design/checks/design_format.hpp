// A design's format number, from the features its content uses (so an older
// program can tell it cannot show the design), and adopting any design as
// the streamer's own copy: a new identity, origin and times, the format
// recomputed and the product mark taken out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/design/design.hpp"

namespace corvalith::core {

// 1, 2 or 3.
std::uint32_t design_format_version(const Design& design);
bool design_needs_format_2(const Design& design);
bool design_needs_format_3(const Design& design);

Design adopt_design(Design design, std::string new_id, Origin origin, std::int64_t now);

void strip_design_mark(Design& design);

// Keeps the order of the other widgets.
void drop_mark_layers(std::vector<Widget>& widgets);

}  // namespace corvalith::core
