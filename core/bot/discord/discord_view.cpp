/*
 * Joins the saved notice settings with what the caller knows about the webhook, and turns the
 * result into JSON for the page. The webhook's state comes in as parameters because the config
 * does not hold it.
 */
#include "core/bot/discord/discord_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

// These names are what the page reads, so renaming one here changes its data.
CORVALITH_JSON_RECORD_FORM(DiscordView, "DiscordView", json::field("has_webhook", &DiscordView::has_webhook),
                           json::field("webhook_hint", &DiscordView::webhook_hint),
                           json::field("enabled", &DiscordView::enabled),
                           json::field("template", &DiscordView::template_text),
                           json::field("mention_everyone", &DiscordView::mention_everyone))

DiscordView discord_view_for(const DiscordConfig& config, bool has_webhook, std::optional<std::string> webhook_hint) {
  return {.has_webhook = has_webhook,
          .webhook_hint = std::move(webhook_hint),
          .enabled = config.enabled,
          .template_text = config.template_text,
          .mention_everyone = config.mention_everyone};
}

json::Value discord_view_to_json(const DiscordView& view) { return json::to_value(view); }

}  // namespace corvalith::core
