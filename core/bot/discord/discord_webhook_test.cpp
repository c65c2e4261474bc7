/*
 * Pins down how a pasted webhook address is cleaned or refused and how its label is masked. Good
 * and bad addresses are built from one 18-digit id and one 23-character token, so changing either
 * constant shifts the cases.
 */
#include "core/bot/discord/discord_webhook.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(DiscordWebhook, CheckAndLabel) {
  const std::string id = "123456789012345678";
  const std::string token = "abcDEF_ghi-jklmnopqrstu";
  // Outer spaces, the capital in the host and the closing slash go; the letter case of the token
  // stays.
  EXPECT_EQ(check_discord_webhook_url(" https://Discord.com/api/webhooks/" + id + "/" + token + "/ "),
            "https://discord.com/api/webhooks/" + id + "/" + token);
  EXPECT_EQ(check_discord_webhook_url("https://discordapp.com/api/v10/webhooks/" + id + "/" + token),
            "https://discordapp.com/api/v10/webhooks/" + id + "/" + token);
  // Each row but the last spoils one part of a good address. The dotted token has the same 23
  // characters as the good one, so its length can't be what refuses it.
  const std::string refused[] = {
      "https://discord.com/api/webhooks/" + id.substr(0, 14) + "/" + token,
      "https://discord.com/api/webhooks/" + id + "/" + token.substr(0, 19),
      "https://discord.com/api/webhooks/" + id + "/abc.defghijklmnopqrstuv",
      "http://discord.com/api/webhooks/" + id + "/" + token,
      "https://evil.example/api/webhooks/" + id + "/" + token,
      "https://discord.com/api/vx/webhooks/" + id + "/" + token,
      "https://discord.com/api/webhooks/" + id + "/" + token + "?wait=true",
      "https://discord.com",
  };
  for (const auto& url : refused) {
    auto r = check_discord_webhook_url(url);
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(to_text(r.error()),
              "webhook_url: paste the webhook URL from Discord (Server Settings, Integrations, Webhooks, Copy Webhook "
              "URL). It starts with https://discord.com/api/webhooks/.");
  }
  EXPECT_EQ(discord_webhook_label("https://discord.com/api/webhooks/" + id + "/" + token + "/"),
            "discord.com webhook \u20265678");
  // An id shorter than four characters is shown whole.
  EXPECT_EQ(discord_webhook_label("https://discordapp.com/api/webhooks/12/" + token), "discordapp.com webhook \u202612");
}

}  // namespace
}  // namespace corvalith::core
