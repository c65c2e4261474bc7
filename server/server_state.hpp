// ServerState: the one value bound to every route, handler and check of the
// local server, a cheap copy of shared handles; and the access rules that the
// API route tables bring (route templates, API-key scopes, remote roles).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/access/api_key_scope.hpp"
#include "engine/engine.hpp"
#include "server/http/api_error.hpp"
#include "server/config.hpp"
#include "server/http/rate_limiter.hpp"
#include "server/session_tokens.hpp"

namespace corvalith::engine {
class BuiltinDesigns;  // "engine/designs/builtin_designs.hpp"
}

namespace corvalith::server {

// Shared by the router state and the caller of the server start.
struct ServerShared {
  explicit ServerShared(std::string token) : sessions(std::move(token)) {}
  SessionTokenStore sessions;
};

// What the API tables decide about a path (the path inside /api/v1).
struct ApiAccessRules {
  std::function<std::string(std::string_view path)> route_template;
  std::function<bool(std::span<const core::ApiKeyScope> scopes, std::string_view method, std::string_view path)>
      key_scope_allows;
  std::function<bool(RemoteRole role, std::string_view method, std::string_view path)> remote_role_allows;
  std::function<ApiError(RemoteRole role)> remote_role_refusal;
};

// The built-in designs installed at the server start, replaced whole; the
// engine holds them so its design lookups see the same list.
using BuiltinDesigns = engine::BuiltinDesigns;

struct ServerState {
  ServerConfig config;
  std::shared_ptr<RateLimiter> key_limiter;
  engine::EngineRef engine;
  std::shared_ptr<ServerShared> shared;
  std::shared_ptr<const ApiAccessRules> rules;
  LocalAddresses local_addresses;
  std::shared_ptr<BuiltinDesigns> builtin_designs;
};

}  // namespace corvalith::server
