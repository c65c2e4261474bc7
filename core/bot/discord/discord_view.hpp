// The Discord notice settings as the page sees them: whether a webhook is
// saved and its hint, never the webhook's address.
#pragma once

#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/bot/discord/discord_config.hpp"

namespace corvalith::core {

struct DiscordView {
  bool has_webhook = false;
  std::optional<std::string> webhook_hint;
  bool enabled = false;
  std::string template_text;  // "template"
  bool mention_everyone = false;
  bool operator==(const DiscordView&) const = default;
};
CORVALITH_JSON_RECORD(DiscordView);

[[nodiscard]] DiscordView discord_view_for(const DiscordConfig& config, bool has_webhook,
                                           std::optional<std::string> webhook_hint);

// Every member is written, members in byte order.
[[nodiscard]] json::Value discord_view_to_json(const DiscordView& view);

}  // namespace corvalith::core
