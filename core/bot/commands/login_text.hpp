// A chat login as bot commands accept it: with or without leading at signs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvalith::core {

// Every leading '@' removed ("@@alice" is "alice", "@" is ""); none stays none.
[[nodiscard]] std::optional<std::string> strip_login_at(std::optional<std::string_view> login);

}  // namespace corvalith::core
