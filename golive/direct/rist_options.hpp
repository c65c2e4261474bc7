// Which RIST profile a destination uses, which passphrase encrypts it, and
// whether its options go together, from its rist:// options and its key.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "golive/direct/direct_target.hpp"

namespace corvalith::golive {

// With a username: the "secret" option; otherwise the trimmed key, else "secret".
[[nodiscard]] std::optional<std::string> rist_passphrase(std::string_view key, const DirectTarget& target);
// A passphrase, a username or profile 1/main selects the main profile.
[[nodiscard]] bool rist_uses_main_profile(std::string_view key, const DirectTarget& target);
// The first failing check's sentence (the profile, the login, aes-type, the
// passphrase's length, encryption on the simple profile, the even port).
[[nodiscard]] std::expected<void, std::string> check_rist_options(std::string_view key, const DirectTarget& target);

}  // namespace corvalith::golive
