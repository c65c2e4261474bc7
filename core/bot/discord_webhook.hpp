// The Discord webhook address a streamer pastes: its check, and the masked
// label shown for it (never the token, which is the secret part).
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvalith::core {

// The cleaned address, or the one refusal text.
std::expected<std::string, std::string> check_discord_webhook_url(std::string_view text);
// "discord.com webhook …6789": the host and the last four characters of the
// webhook's id (never of its token).
std::string discord_webhook_label(std::string_view url);

}  // namespace corvalith::core
