// The desktop handing its Studio to the engine: the slot takes the host, and a
// task of its own brings the engine's view of the Studio's outputs up to date
// and gives the Studio the encoder settings the start put back.
#pragma once

#include <memory>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

// Each time the desktop attaches its Studio (at its start-up).
void attach_studio_host(const EngineRef& engine, std::shared_ptr<studio::StudioHost> host);
[[nodiscard]] async::Task<void> studio_host_attached_task(EngineRef engine);

}  // namespace corvalith::engine
