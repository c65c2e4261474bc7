// The text-to-speech settings document (settings key "tts"): the alert
// speech policy and, inside it, the settings of reading chat aloud. Member
// initialisers hold the values of a fresh installation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/money.hpp"

namespace corvalith::core {

enum class ChatTtsMode : std::uint8_t { Everyone, SubsMods, Command };
CORVALITH_JSON_ENUM(ChatTtsMode);

struct ChatTtsConfig {
  bool enabled = false;
  ChatTtsMode mode = ChatTtsMode::SubsMods;
  std::string command = "!tts";
  std::uint32_t cooldown_s = 15;        // per viewer
  std::uint32_t global_cooldown_s = 3;  // between any two messages
  std::uint64_t queue_limit = 5;
  std::uint64_t max_chars = 160;
  bool skip_links = true;
  bool skip_emote_spam = true;
  bool operator==(const ChatTtsConfig&) const = default;
};
CORVALITH_JSON_RECORD(ChatTtsConfig);

struct TtsPolicy {
  bool enabled = false;
  std::optional<std::string> voice;
  // The least amount read aloud, per currency, in minor units.
  std::vector<Money> min_amounts = {{10'000, "INR"}, {200, "USD"}, {200, "EUR"}};
  std::uint64_t min_platform_value = 200;  // Bits and the like
  std::uint64_t max_chars = 200;
  bool read_names = true;
  bool hold_for_approval = false;
  ChatTtsConfig chat;
  bool operator==(const TtsPolicy&) const = default;
};
CORVALITH_JSON_RECORD(TtsPolicy);

ChatTtsConfig default_chat_tts_config();
TtsPolicy default_tts_policy();

}  // namespace corvalith::core
