// The overlay socket GET /o/{token}/ws: the page's token is its only
// credential. A normal session sends the overlay's snapshot, then every
// overlay-bus frame meant for the overlay, while the page's acknowledgements
// move the alert queue on; a test session ("test" in the query) blanks the
// audience, sends a sample event every 6 seconds and reads nothing. An
// unknown token, or an overlay deleted or re-tokened, closes with 4404.
#pragma once

#include <chrono>

#include "server/http/router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

inline constexpr std::chrono::seconds kTestEventPeriod{6};

async::Task<Response> overlay_socket_upgrade(ServerState state, Request& request);

}  // namespace corvalith::server
