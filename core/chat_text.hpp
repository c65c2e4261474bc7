// Small text rules of the chat side: what the bot may send to chat, other
// bots' names, platform labels, the Discord webhook address and its masked
// label, and the first connection in trouble.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/connector_health.hpp"
#include "core/platform.hpp"

namespace corvalith::core {

// "Twitch", "YouTube", "Kick", "Facebook", "Tips", "Corvalith".
std::string_view platform_label(Platform p) noexcept;
// "twitch", "youtube", ...: the name used in keys and ids.
std::string_view platform_name(Platform p) noexcept;

inline constexpr std::size_t kChatTextMaxChars = 500;

// Control characters become spaces, the text is trimmed, leading "." and
// "/" (platform commands) are dropped with the white space after each, and
// at most 500 characters stay.
std::string sanitize_chat_text(std::string_view text);

bool is_known_bot_name(std::string_view name);

// The cleaned address, or the one refusal text.
std::expected<std::string, std::string> check_discord_webhook_url(std::string_view text);
// "discord.com webhook …6789": the host and the last four characters of the
// webhook's id (never of its token).
std::string discord_webhook_label(std::string_view url);

// From entry `position` on, the text of the first connection in trouble,
// "Twitch (error: token expired)"; `position` moves past it, so calling
// again gives the next one.
std::optional<std::string> first_connection_problem(std::span<const ConnectorHealth> entries, std::size_t& position);

}  // namespace corvalith::core
