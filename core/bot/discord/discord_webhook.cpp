/*
 * Recognises a pasted Discord webhook address and makes a label that can be shown for it. The
 * check trims the text, then tests scheme, host, path shape, id and token in that order, and gives
 * the same refusal for every failure. An accepted address is rebuilt from its parts, so the result
 * can differ from the pasted text.
 */
#include "core/bot/discord/discord_webhook.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/split.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {
namespace {

constexpr std::string_view kWebhookHost = "discord.com";
// Addresses on this host are accepted too and keep it.
constexpr std::string_view kOldWebhookHost = "discordapp.com";

bool token_chars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return base::is_ascii_alnum(c) || c == '-' || c == '_';
  });
}

}  // namespace

std::string to_text(const NotAWebhookUrl&) {
  return fmt::format(
      "webhook_url: paste the webhook URL from Discord (Server Settings, Integrations, Webhooks, Copy Webhook "
      "URL). It starts with https://{}/api/webhooks/.",
      kWebhookHost);
}

std::expected<std::string, NotAWebhookUrl> check_discord_webhook_url(std::string_view text) {
  const auto refuse = [] { return std::unexpected(NotAWebhookUrl{}); };
  const std::string_view t = base::trim(text);
  if (t.size() < 8 || t.size() > 300 || !t.starts_with("https://")) return refuse();
  const std::string_view rest = t.substr(8);
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return refuse();
  // The host is lowered before comparing; a port or user part would make it differ and be refused.
  const std::string host = base::ascii_lower(rest.substr(0, slash));
  if (host != kWebhookHost && host != kOldWebhookHost) return refuse();
  std::string_view path = rest.substr(slash + 1);
  while (path.ends_with('/')) path.remove_suffix(1);
  const std::vector<std::string_view> parts = base::split_on(path, '/');
  std::size_t i = 0;
  // Four parts: api, webhooks, id, token. The other branch takes a version in between, such as
  // api/v10/webhooks, which moves the id from index 2 to 3.
  if (parts.size() == 4 && parts[0] == "api" && parts[1] == "webhooks") {
    i = 2;
  } else if (parts.size() == 5 && parts[0] == "api" && parts[1].size() > 1 && parts[1][0] == 'v' &&
             base::is_ascii_digits(parts[1].substr(1)) && parts[2] == "webhooks") {
    i = 3;
  } else {
    return refuse();
  }
  const std::string_view id = parts[i];
  const std::string_view token = parts[i + 1];
  if (id.size() < 15 || id.size() > 25 || !base::is_ascii_digits(id)) return refuse();
  // The character test also refuses a query string left on the end of the token.
  if (token.size() < 20 || token.size() > 120 || !token_chars(token)) return refuse();
  // The path keeps its case and any version part, but has lost its trailing slashes.
  return fmt::format("https://{}/{}", host, path);
}

std::string discord_webhook_label(std::string_view url) {
  // Without this, a trailing slash would add an empty last part and the token would be taken for
  // the id.
  std::string_view u = url;
  while (u.ends_with('/')) u.remove_suffix(1);
  const std::vector<std::string_view> parts = base::split_on(u, '/');
  // The webhook's id, never its token, which is the secret part.
  const std::string_view id = parts.size() >= 2 ? parts[parts.size() - 2] : std::string_view();
  const std::size_t chars = base::count_chars(id);
  // Skips all but the last four characters: of 18 it skips 14. The min keeps the unsigned
  // subtraction from wrapping, so a shorter id is shown whole.
  const std::string_view tail = id.substr(base::take_chars(id, chars - std::min<std::size_t>(4, chars)).size());
  const std::string_view host = url.find(kOldWebhookHost) != std::string_view::npos ? kOldWebhookHost : kWebhookHost;
  return fmt::format("{} webhook \u2026{}", host, tail);
}

}  // namespace corvalith::core
