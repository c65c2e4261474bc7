// Which live frames an API-key client of the live socket receives, decided
// by the frame's type (for events and notices also by a member of its data)
// and the key's scopes. A client with a session token receives every frame.
#pragma once

#include <span>
#include <string_view>

#include "core/access/api_key_scope.hpp"

namespace corvalith::server {

[[nodiscard]] bool frame_allowed_for_key(std::span<const core::ApiKeyScope> scopes, std::string_view frame);

}  // namespace corvalith::server
