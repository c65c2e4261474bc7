// A smart-moderation suggestion about one chat message: what the judgement
// proposes and, once somebody acts on it, what was done. The page gets it in
// "smart_mod" frames; every member is always written, absent ones as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

enum class SmartSuggestionState : std::uint8_t { Suggested, Done, Undone, Dismissed };
CORVALITH_JSON_ENUM(SmartSuggestionState);

struct SmartSuggestion {
  std::string id;
  Platform platform = Platform::Twitch;
  std::optional<std::string> user_id;
  std::optional<std::string> login;
  std::string name;
  std::string text;
  std::optional<std::string> message_id;
  std::string action;  // "delete", "timeout" or "ban"
  std::string category;
  std::string reason;
  double confidence = 0.0;  // not finite: written as null
  std::int64_t at = 0;
  SmartSuggestionState state = SmartSuggestionState::Suggested;
  std::optional<std::string> done;
  std::optional<std::string> by;
  std::optional<std::uint32_t> seconds;
  std::optional<std::string> error;
  bool operator==(const SmartSuggestion&) const = default;
};
CORVALITH_JSON_RECORD(SmartSuggestion);

}  // namespace corvalith::core
