// A new key for the local ingest, between streams: the ingest restarts with
// it, and an OBS (or its Aitum Vertical output) that streamed here before is
// given the new key at once.
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// 422 "golive_streaming" while any stream comes in, before anything changes.
// After the restart, OBS's set-up failure (or else Aitum Vertical's) is the
// answer, although the new key is in force and the go-live session follows it.
[[nodiscard]] async::Task<EngineResult<void>> new_ingest_key(EngineRef engine);

}  // namespace corvalith::engine
