// What the page reads first when it opens: the platforms' link states, which
// of them are live, panic mode, the stream session's figures, Safe Mode and
// whether first-run set-up is done.
#pragma once

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// {"connectors", "headless", "live", "panic", "safe_mode", "session", "setup_done"}. Set-up counts as
// done once it was marked so, else once an overlay exists; a store that
// can't be read says not done. Never fails.
[[nodiscard]] async::Task<json::Value> app_status(const Engine& engine);

}  // namespace corvalith::engine
