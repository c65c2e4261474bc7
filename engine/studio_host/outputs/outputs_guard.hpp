// The check a change runs before it may cut what is being streamed, recorded or
// sent: 409 "studio_busy" as soon as a Studio output is active, and also when an
// output's state can't be read (the check fails closed). No Studio host: nothing
// can be active, and the check passes.
#pragma once

#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

// `action` names the change inside other messages ("changing profiles");
// `message` and `hint` are the refusal when an output is active.
[[nodiscard]] async::Task<EngineResult<void>> check_outputs_idle(const Engine& engine, std::string action,
                                                                 std::string message, std::string hint);
// For a change of `what` ("scene collections" or "profiles").
[[nodiscard]] async::Task<EngineResult<void>> refuse_while_outputs_active(const Engine& engine, std::string_view what);

// Whether the Studio's statistics show an active output.
[[nodiscard]] bool stats_show_activity(const json::Value& stats);

}  // namespace corvalith::engine
