/*
 * Drops at signs from the front of a view, then copies the rest into an owned string.
 */
#include "core/bot/commands/login_text.hpp"

namespace corvalith::core {

std::optional<std::string> strip_login_at(std::optional<std::string_view> login) {
  if (!login) return std::nullopt;
  std::string_view t = *login;
  while (t.starts_with('@')) t.remove_prefix(1);
  return std::string(t);
}

}  // namespace corvalith::core
