// The Kick and Facebook accounts in the engine. Kick: its client from the
// saved sign-in (renewed through the maker's relay, which this build has not:
// a sign-in past its end asks the user to sign in again), its connector, and
// the relayed webhook deliveries mapped into events. Facebook: the saved Page,
// its Graph client and connector, and the comment feed feeding the queue.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "facebook/graph.hpp"
#include "kick/kick_api.hpp"

namespace corvalith::engine {

void start_kick_connector(EngineRef engine, kick::KickTokens tokens, std::string broadcaster_id);
void start_facebook_connector(EngineRef engine, facebook::Page page);

// A relay item of kind "kick_event" ({type, message_id, body}): mapped and
// queued, or dropped silently while no Kick connector is there.
[[nodiscard]] async::Task<void> handle_kick_event_item(EngineRef engine, json::Value payload);

// The saved Kick and Facebook sign-ins at start.
[[nodiscard]] async::Task<void> restore_kick_and_facebook_sign_ins(EngineRef engine);

}  // namespace corvalith::engine
