// The event rules' start in the event pipeline: a live event fires every rule
// of the scene settings that it matches, in the rules' order; a rule whose run
// is still under way is skipped (not queued), the others are marked running
// and handed to the Studio tools, which run them without holding up the
// pipeline.
#pragma once

#include "core/model/event.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

void start_event_rules(const EngineRef& engine, const core::Event& event);

}  // namespace corvalith::engine
