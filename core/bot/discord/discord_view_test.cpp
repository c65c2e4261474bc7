/*
 * Compares the view's JSON as exact text, which pins member names, order and the null for a
 * missing hint.
 */
#include "core/bot/discord/discord_view.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

TEST(DiscordView, WritesEveryMemberAndOnlyWhetherAWebhookIsSaved) {
  DiscordConfig config;
  config.template_text = "{name} is live";
  EXPECT_EQ(json::value_to_text(discord_view_to_json(discord_view_for(config, false, std::nullopt))),
            R"({"enabled":true,"has_webhook":false,"mention_everyone":false,"template":"{name} is live","webhook_hint":null})");
  // The hint passes through unchanged; masking it is up to the caller.
  EXPECT_EQ(discord_view_to_json(discord_view_for(config, true, "…/abcd")).at("webhook_hint"), "…/abcd");
}

}  // namespace
}  // namespace corvalith::core
