// The two kinds of event that only report a platform's live state: its viewer
// count and its connector's state. Each changes the engine state, publishes its
// frames and ends the event's handling: neither is logged nor decided.
#pragma once

#include <cstdint>

#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "engine/settings_state.hpp"

namespace corvalith::engine {

// The counts by platform and the peak of their sum; the overlay "state" frame
// {"viewers": {...}} under the event's number; the event's own "event" frame
// outside the replay ring; the history and Discord hand-offs.
void handle_viewer_count(EngineRef engine, const core::Event& event, std::uint64_t count);

// The account status entry (made when missing) takes the connector's state;
// the live "status" frame with every entry; a notice when the platform newly
// needs a sign-in or more permissions.
void handle_connector_status(EngineRef engine, const core::Event& event, const core::ConnectorStatus& status,
                             std::int64_t intake_ms);

// The state text and detail of a connector status.
void set_connector_state(AccountStatus& entry, const core::ConnectorStatus& status);

}  // namespace corvalith::engine
