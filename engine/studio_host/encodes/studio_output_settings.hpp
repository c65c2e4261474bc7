// The Studio's video profile as go-live decides from it: read from the Studio's
// settings while its stream outputs are off, else the one kept from then, else
// 1920 by 1080 at 30 fps and 6,000 kbps.
#pragma once

#include "base/async/task.hpp"
#include "golive/plan/encode_plan_input.hpp"

namespace corvalith::engine {

class Engine;

[[nodiscard]] async::Task<golive::VideoProfile> read_studio_output_settings(const Engine& engine);

}  // namespace corvalith::engine
