/*
 * Checks what a user enters for a new API key and shortens the key for display. The functions
 * share no state and report a refusal as an enum value, which to_text turns into the sentence to
 * show.
 */
#include "core/access/api_key_names.hpp"

#include <algorithm>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::string_view to_text(ApiKeyRefusal refusal) noexcept {
  switch (refusal) {
    case ApiKeyRefusal::EmptyName: return "API key name cannot be empty.";
    case ApiKeyRefusal::LongName: return "API key name must be 60 characters or fewer.";
    case ApiKeyRefusal::ControlInName: return "API key name cannot contain control characters.";
    case ApiKeyRefusal::NoScopes: return "Pick at least one scope for the API key.";
  }
  return {};
}

// Trimming comes first, so outer whitespace counts neither as content nor towards the limit of 60.
// Length is tested before control characters, and a name that breaks both rules is refused as too
// long.
std::expected<std::string, ApiKeyRefusal> check_api_key_name(std::string_view text) {
  const std::string_view name = base::trim(text);
  if (name.empty()) return std::unexpected(ApiKeyRefusal::EmptyName);
  if (base::count_chars(name) > 60) return std::unexpected(ApiKeyRefusal::LongName);
  if (base::has_control(name)) return std::unexpected(ApiKeyRefusal::ControlInName);
  return std::string(name);
}

std::expected<std::vector<ApiKeyScope>, ApiKeyRefusal> normalize_api_key_scopes(std::span<const ApiKeyScope> scopes) {
  if (scopes.empty()) return std::unexpected(ApiKeyRefusal::NoScopes);
  std::vector<ApiKeyScope> out(scopes.begin(), scopes.end());
  // std::unique only drops equal neighbours, so the sort must come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string api_key_preview(std::string_view key) { return std::string(base::take_chars(key, 15)) + "..."; }

}  // namespace corvalith::core
