// The quality menu of every saved go-live destination, with the main and
// vertical encodes and this computer's encode budget. Read-only: it plans
// hypothetical changes on copies and never changes the configuration, the
// running plan or the Studio.
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "golive/plan/quality_options.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<golive::GoLiveQualityOptionsResponse> quality_options(EngineRef engine);

}  // namespace corvalith::engine
