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

std::shared_ptr<const std::vector<core::Design>> BuiltinDesigns::get() const {
  std::lock_guard lock(mutex_);
  return designs_;
}

void BuiltinDesigns::replace(std::vector<core::Design> designs) {
  auto next = std::make_shared<const std::vector<core::Design>>(std::move(designs));
  std::lock_guard lock(mutex_);
  designs_.swap(next);  // the old list is freed after the lock
}

}  // namespace corvalith::server
