// Whether a new destination list leaves a picture that streams now with no
// destination that works: the live change check asks it before it lets a
// switch-off or a removal stop the last sending. Pure.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "golive/golive_config.hpp"

namespace corvalith::golive {

// True when the canvas is live, the current list has an enabled destination on
// it that hasn't failed, and every enabled one of the new list on it has
// (which holds too when the new list has none). `failed` is a copy taken by the
// caller: destinations that failed and haven't been live since.
[[nodiscard]] bool leaves_canvas_without_destination(const std::vector<DestinationConfig>& current,
                                                     const std::set<std::string>& failed,
                                                     const std::vector<DestinationConfig>& next,
                                                     DestinationCanvas canvas, bool canvas_live);

}  // namespace corvalith::golive
