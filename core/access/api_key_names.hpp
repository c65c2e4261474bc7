// The checks of a new API key: its name, its scopes, and the preview of its
// secret that the key list shows instead of the key.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/access/api_key_scope.hpp"

namespace corvalith::core {

enum class ApiKeyRefusal : std::uint8_t { EmptyName, LongName, ControlInName, NoScopes };
// "API key name cannot be empty.", ...
[[nodiscard]] std::string_view to_text(ApiKeyRefusal refusal) noexcept;

// The trimmed name (1 to 60 characters, no control characters) or the refusal.
[[nodiscard]] std::expected<std::string, ApiKeyRefusal> check_api_key_name(std::string_view text);

// Sorted, each scope once; an empty request is refused.
[[nodiscard]] std::expected<std::vector<ApiKeyScope>, ApiKeyRefusal> normalize_api_key_scopes(
    std::span<const ApiKeyScope> scopes);

// The first 15 characters of the key and "...".
std::string api_key_preview(std::string_view key);

}  // namespace corvalith::core
