// Forgetting a platform account: its saved sign-in, its stored rows, the
// channel totals held for it and its connector state all go, and the page and
// the overlays are told (the connectors' "status", then the links rebuilt
// without it). A platform never connected is forgotten already.
#pragma once

#include "base/async/task.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

// A keychain that can't forget the sign-in is "unavailable" with its text,
// and nothing else is changed.
[[nodiscard]] async::Task<EngineResult<void>> disconnect_account(EngineRef engine, core::Platform platform);

}  // namespace corvalith::engine
