// The engine's one way of sending a Studio command: its fields checked first,
// then the host's run_command on the window's thread, a failure sentence turned
// into the program's error. Sound levels read from the host's meters at once
// and fall back to the command on the window's thread.
#pragma once

#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::engine {

class Engine;

[[nodiscard]] async::Task<EngineResult<json::Value>> run_studio_command(const Engine& engine,
                                                                        studio::StudioCommand command);

// `direct` goes to the host's meters; `alternate` picks the other meter reading
// (and the vertical mix when the command runs on the window's thread).
[[nodiscard]] async::Task<EngineResult<json::Value>> studio_sound_levels(const Engine& engine,
                                                                         std::vector<std::string> names, bool direct,
                                                                         bool alternate);

}  // namespace corvalith::engine
