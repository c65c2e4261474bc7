// What an API key may call: the routes no key may call, the three every key
// may, and one allow list per scope. One decision for the request check, the
// live socket and the API documents.
#pragma once

#include <span>
#include <string_view>

#include "core/access/api_key_scope.hpp"
#include "server/access/route_globs.hpp"

namespace corvalith::server {

// The allow list of one scope.
[[nodiscard]] std::span<const RouteRule> scope_allow_rules(core::ApiKeyScope scope);

// `path` is below /api/v1, without a query; `method` as the HTTP layer spells it.
[[nodiscard]] bool check_key_scope(std::span<const core::ApiKeyScope> scopes, std::string_view method,
                                   std::string_view path);

}  // namespace corvalith::server
