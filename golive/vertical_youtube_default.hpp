// Configurations saved before the vertical YouTube destination existed gain
// it from the defaults before the go-live start-up uses them.
#pragma once

#include "golive/golive_config.hpp"

namespace corvalith::golive {

[[nodiscard]] GoLiveConfig ensure_vertical_youtube_destination(GoLiveConfig config);

}  // namespace corvalith::golive
