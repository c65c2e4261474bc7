// The checks of a new API key: its name, its scopes, and the preview of its
// secret that the key list shows instead of the key.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/access/api_key_scope.hpp"

namespace corvalith::core {

// The trimmed name (1 to 60 characters, no control characters) or the refusal.
std::expected<std::string, std::string> check_api_key_name(std::string_view text);

// Sorted, each scope once; an empty request is refused.
std::expected<std::vector<ApiKeyScope>, std::string> normalize_api_key_scopes(std::span<const ApiKeyScope> scopes);

// The first 15 characters of the key and "...".
std::string api_key_preview(std::string_view key);

}  // namespace corvalith::core
