// A big moment of a live event (a large tip or gift, a big raid ...) that the
// moments settings want marked: handed to the Studio tools' marker step, and
// waited for. The moments lane and the chat spike wait for their own stage.
#pragma once

#include "base/async/task.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

[[nodiscard]] async::Task<void> mark_big_moment(EngineRef engine, const core::Event& event);

}  // namespace corvalith::engine
