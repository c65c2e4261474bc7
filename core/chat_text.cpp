/*
 * Text helpers around chat: platform names, cleaning of outgoing messages, bot recognition,
 * Discord webhook URLs and connection problems. A webhook URL is first checked and rebuilt in one
 * plain form, and a label made from it shows just enough to recognise it. The functions keep no
 * state; the connection scan leaves its place with the caller.
 */
#include "core/chat_text.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

namespace {

// Names must be in lower case, because the name looked up is lowered first. The array size has to
// match the list, as spare entries would be empty strings.
constexpr std::array<std::string_view, 17> kBots = {
    "nightbot",    "fossabot", "sery_bot",      "moobot",        "wizebot",       "streamelements",
    "streamlabs",  "streamstickers", "soundalerts", "own3d",     "botrix",        "botrixoficial",
    "kickbot",     "kofistreambot",  "commanderroot", "frostytoolsdotcom", "pokemoncommunitygame"};

constexpr std::string_view kWebhookHost = "discord.com";
constexpr std::string_view kOldWebhookHost = "discordapp.com";

bool all_digits(std::string_view s) {
  // The empty check is needed because all_of is true for an empty range.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool token_chars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
  });
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    // Empty parts are kept, so a doubled slash adds a part and upsets the expected layout of a
    // path.
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

}  // namespace

std::string_view platform_label(Platform p) noexcept {
  switch (p) {
    case Platform::Twitch: return "Twitch";
    case Platform::Youtube: return "YouTube";
    case Platform::Kick: return "Kick";
    case Platform::Facebook: return "Facebook";
    case Platform::Tips: return "Tips";
    case Platform::Corvalith: return "Corvalith";
  }
  return "";
}

std::string_view platform_name(Platform p) noexcept {
  switch (p) {
    case Platform::Twitch: return "twitch";
    case Platform::Youtube: return "youtube";
    case Platform::Kick: return "kick";
    case Platform::Facebook: return "facebook";
    case Platform::Tips: return "tips";
    case Platform::Corvalith: return "corvalith";
  }
  return "";
}

std::string sanitize_chat_text(std::string_view text) {
  const std::string spaced = base::controls_to_spaces(text);
  // Chat platforms such as Twitch read a leading "/" or "." as a command. The loop below trims
  // after each one it removes, so "/ . hello" ends up as "hello".
  std::string_view t = base::trim(spaced);
  while (t.starts_with('.') || t.starts_with('/')) t = base::trim_start(t.substr(1));
  // The limit counts characters, not bytes. The result is copied because the view points into the
  // local string.
  return std::string(base::take_chars(t, kChatTextMaxChars));
}

bool is_known_bot_name(std::string_view name) {
  // Spaces and leading "@" signs go first, so " @NightBot" is found as "nightbot". The whole name
  // must match, not a part of it.
  std::string_view n = base::trim(name);
  while (n.starts_with('@')) n.remove_prefix(1);
  const std::string lowered = base::to_lower(n);
  return std::find(kBots.begin(), kBots.end(), lowered) != kBots.end();
}

std::expected<std::string, std::string> check_discord_webhook_url(std::string_view text) {
  const auto refuse = [] {
    return std::unexpected(fmt::format(
        "webhook_url: paste the webhook URL from Discord (Server Settings, Integrations, Webhooks, Copy Webhook "
        "URL). It starts with https://{}/api/webhooks/.",
        kWebhookHost));
  };
  const std::string_view t = base::trim(text);
  if (t.size() < 8 || t.size() > 300 || !t.starts_with("https://")) return refuse();
  const std::string_view rest = t.substr(8);
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return refuse();
  // The host is everything up to the first slash and must match exactly, so a port, a user part or
  // a subdomain is refused.
  const std::string host = base::ascii_lower(rest.substr(0, slash));
  if (host != kWebhookHost && host != kOldWebhookHost) return refuse();
  std::string_view path = rest.substr(slash + 1);
  while (path.ends_with('/')) path.remove_suffix(1);
  const std::vector<std::string_view> parts = split(path, '/');
  std::size_t i = 0;
  // Two layouts are accepted: "api/webhooks/id/token" puts the id at index 2, and
  // "api/v10/webhooks/id/token" puts it at index 3. The part counts guarantee that the token at i
  // + 1 exists.
  if (parts.size() == 4 && parts[0] == "api" && parts[1] == "webhooks") {
    i = 2;
  } else if (parts.size() == 5 && parts[0] == "api" && parts[1].size() > 1 && parts[1][0] == 'v' &&
             all_digits(parts[1].substr(1)) && parts[2] == "webhooks") {
    i = 3;
  } else {
    return refuse();
  }
  const std::string_view id = parts[i];
  const std::string_view token = parts[i + 1];
  if (id.size() < 15 || id.size() > 25 || !all_digits(id)) return refuse();
  // The character check also refuses a query string, since "?" and "=" are not token characters.
  if (token.size() < 20 || token.size() > 120 || !token_chars(token)) return refuse();
  // Only the host is lower-cased; the path keeps its case because tokens mix upper and lower case.
  // Trailing slashes are already gone.
  return fmt::format("https://{}/{}", host, path);
}

std::string discord_webhook_label(std::string_view url) {
  std::string_view u = url;
  while (u.ends_with('/')) u.remove_suffix(1);
  const std::vector<std::string_view> parts = split(u, '/');
  // The webhook's id, never its token, which is the secret part.
  const std::string_view id = parts.size() >= 2 ? parts[parts.size() - 2] : std::string_view();
  const std::size_t chars = base::count_chars(id);
  // Keeps the last four characters: an id ending in 5678 shows as "5678". The min keeps the
  // subtraction from wrapping below zero when the id is shorter.
  const std::string_view tail = id.substr(base::take_chars(id, chars - std::min<std::size_t>(4, chars)).size());
  const std::string_view host = url.find(kOldWebhookHost) != std::string_view::npos ? kOldWebhookHost : kWebhookHost;
  return fmt::format("{} webhook \u2026{}", host, tail);
}

// Finds the next entry in a problem state, starting at position. Calling again with the same
// position walks through the remaining problems until nothing is returned.
std::optional<std::string> first_connection_problem(std::span<const ConnectorHealth> entries, std::size_t& position) {
  for (; position < entries.size(); ++position) {
    const ConnectorHealth& e = entries[position];
    if (e.state != "error" && e.state != "reconnecting" && e.state != "sign_in_needed" && e.state != "scopes_missing") {
      continue;
    }
    // Moves past this entry before returning, or the next call would report it again.
    ++position;
    if (e.detail) return fmt::format("{} ({}: {})", platform_label(e.platform), e.state, *e.detail);
    return fmt::format("{} ({})", platform_label(e.platform), e.state);
  }
  return std::nullopt;
}

}  // namespace corvalith::core
