// What the router state and the caller of the server start share: the session
// tokens, which the desktop's pairing and the routes both reach.
#pragma once

#include <string>
#include <utility>

#include "server/session_tokens.hpp"

namespace corvalith::server {

struct ServerShared {
  explicit ServerShared(std::string token) : sessions(std::move(token)) {}
  SessionTokenStore sessions;
};

}  // namespace corvalith::server
