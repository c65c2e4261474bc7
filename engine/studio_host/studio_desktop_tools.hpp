// The desktop's own facilities the engine reaches through the Studio host: its
// file dialog. Fails with 422 "studio_unavailable" without a desktop Studio.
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

}  // namespace corvalith::engine
