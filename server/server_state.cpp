/*
 * Builds access rules that deny every key scope and remote role and give all paths one template,
 * with each callback set so that none is empty when called.
 */
#include "server/server_state.hpp"

#include "server/access/remote_roles.hpp"

namespace corvalith::server {

ApiAccessRules closed_access_rules() {
  ApiAccessRules r;
  r.route_template = [](std::string_view) { return std::string("/(unknown)"); };
  r.key_scope_allows = [](std::span<const core::ApiKeyScope>, std::string_view, std::string_view) { return false; };
  r.remote_role_allows = [](RemoteRole, std::string_view, std::string_view) { return false; };
  r.remote_role_refusal = role_refusal;
  return r;
}

}  // namespace corvalith::server
