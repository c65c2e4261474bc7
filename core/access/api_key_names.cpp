#include "core/access/api_key_names.hpp"

#include <algorithm>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::expected<std::string, std::string> check_api_key_name(std::string_view text) {
  const std::string_view name = base::trim(text);
  if (name.empty()) return std::unexpected("API key name cannot be empty.");
  if (base::count_chars(name) > 60) return std::unexpected("API key name must be 60 characters or fewer.");
  for (char32_t c : base::Utf8Chars(name)) {
    if (base::is_control(c)) return std::unexpected("API key name cannot contain control characters.");
  }
  return std::string(name);
}

std::expected<std::vector<ApiKeyScope>, std::string> normalize_api_key_scopes(std::span<const ApiKeyScope> scopes) {
  if (scopes.empty()) return std::unexpected("Pick at least one scope for the API key.");
  std::vector<ApiKeyScope> out(scopes.begin(), scopes.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string api_key_preview(std::string_view key) { return std::string(base::take_chars(key, 15)) + "..."; }

}  // namespace corvalith::core
