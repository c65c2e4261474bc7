// Taking the hosted tip page down: the relay that hosts it is asked first, and
// only once it has taken the page down is the saved "tips" document deleted,
// so a refused or failed request leaves the saved settings in place.
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<EngineResult<void>> unpublish_tip_page(EngineRef engine);

}  // namespace corvalith::engine
