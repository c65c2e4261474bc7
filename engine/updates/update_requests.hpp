// The page's two update requests that wait on the engine: a check now, which
// wakes the desktop's updater and waits (a while at most) for its answer, and
// the start of an install, which backs the data up before the installer is
// woken.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "engine/updates/update_state.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::chrono::seconds kUpdateCheckWait{20};

// Refused when this copy can't update itself; else returns once a check asked
// for after the call has finished, or after kUpdateCheckWait.
[[nodiscard]] async::Task<std::optional<UpdateRefusal>> request_update_check(Engine& engine);

// Checked and marked "downloading" in one step, so two presses can't both
// start a download; then the data is backed up, and only then is the
// installer woken. The answer is the version being installed; a refusal is
// its record (not found for "no_update", else a conflict), and a failed
// backup puts the install state back and is "unavailable".
[[nodiscard]] async::Task<EngineResult<std::string>> begin_update_install(Engine& engine);

}  // namespace corvalith::engine
