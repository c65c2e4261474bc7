// The Discord webhook address a streamer pastes: its check, and the masked
// label shown for it (never the token, which is the secret part).
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvalith::core {

// The one refusal of an address that is not a Discord webhook's.
struct NotAWebhookUrl {
  friend bool operator==(const NotAWebhookUrl&, const NotAWebhookUrl&) = default;
};
// "webhook_url: paste the webhook URL from Discord (...). It starts with
// https://discord.com/api/webhooks/."
[[nodiscard]] std::string to_text(const NotAWebhookUrl& refusal);

// The cleaned address, or the refusal.
[[nodiscard]] std::expected<std::string, NotAWebhookUrl> check_discord_webhook_url(std::string_view text);
// "discord.com webhook …6789": the host and the last four characters of the
// webhook's id (never of its token).
std::string discord_webhook_label(std::string_view url);

}  // namespace corvalith::core
