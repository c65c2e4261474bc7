// The desktop's own facilities the engine reaches through the Studio host: its
// file dialog and the programs that run on it. Fails with 422 "studio_unavailable" without a desktop Studio.
#pragma once

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "studio/host/file_pick.hpp"

namespace corvalith::engine {

class Engine;

// The request is checked before any dialog opens; the answer is the host's
// (the chosen path or paths, null when the user closed the dialog).
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_pick_file(const Engine& engine, studio::FilePick pick);

// The desktop's answer as it gives it: "front" names the program in front
// (null when it can't tell); with `windows`, "running" lists the windows.
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_running_apps(const Engine& engine, bool windows);

}  // namespace corvalith::engine
