/*
 * Pins the JSON forms that the settings records accept and write, and the values of a fresh
 * installation.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "core/speech/tts_settings.hpp"

namespace corvalith::core {
namespace {

TEST(TtsSettings, DefaultsAndForms) {
  EXPECT_EQ(json::from_text<ChatTtsConfig>("{}").value(), ChatTtsConfig{});
  EXPECT_EQ(json::from_text<ChatTtsConfig>("[]").value(), ChatTtsConfig{});
  // An array fills members in declared order and may stop early: two elements set enabled and
  // mode, while command keeps its default.
  auto two = json::from_text<ChatTtsConfig>(R"([true,"everyone"])").value();
  EXPECT_TRUE(two.enabled);
  EXPECT_EQ(two.mode, ChatTtsMode::Everyone);
  EXPECT_EQ(two.command, "!tts");
  // An enum value may also come as an object with one key and a null value.
  EXPECT_EQ(json::from_text<ChatTtsConfig>(R"({"mode":{"command":null}})").value().mode, ChatTtsMode::Command);
  // Refused from here on: an enum string in the wrong case, 15.0 for an integer, null for a plain
  // string, and ten elements for nine members.
  EXPECT_FALSE(json::from_text<ChatTtsConfig>(R"({"mode":"Everyone"})"));
  EXPECT_FALSE(json::from_text<ChatTtsConfig>(R"({"cooldown_s":15.0})"));
  EXPECT_FALSE(json::from_text<ChatTtsConfig>(R"({"command":null})"));
  EXPECT_FALSE(json::from_text<ChatTtsConfig>("[1,2,3,4,5,6,7,8,9,10]"));
  EXPECT_EQ(json::to_text(ChatTtsConfig{}),
            R"({"enabled":false,"mode":"subs_mods","command":"!tts","cooldown_s":15,"global_cooldown_s":3,)"
            R"("queue_limit":5,"max_chars":160,"skip_links":true,"skip_emote_spam":true})");

  const TtsPolicy p = default_tts_policy();
  EXPECT_EQ(p.min_amounts, (std::vector<Money>{{10'000, "INR"}, {200, "USD"}, {200, "EUR"}}));
  EXPECT_EQ(p.min_platform_value, 200u);
  EXPECT_EQ(p.max_chars, 200u);
  EXPECT_TRUE(p.read_names);
  EXPECT_EQ(json::from_text<TtsPolicy>(json::to_text(p)).value(), p);
  TtsPolicy changed = default_tts_policy();
  changed.min_amounts.clear();
  EXPECT_EQ(default_tts_policy().min_amounts.size(), 3u);  // each call is a fresh value
}

}  // namespace
}  // namespace corvalith::core
