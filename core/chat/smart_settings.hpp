// The smart features' settings: how smart moderation treats chat and whether
// smart replies are on. The load takes any stored number; the ranges are the
// settings change's to check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class ModerationMode : std::uint8_t { Off, Suggest, Act };
CORVALITH_JSON_ENUM(ModerationMode);

struct SmartSettings {
  ModerationMode moderation = ModerationMode::Off;
  std::uint32_t act_timeout_s = 60;
  std::string rules;
  bool replies = false;
  std::string about;
  std::optional<std::string> about_approved;
  std::uint32_t reply_gap_s = 60;
  bool operator==(const SmartSettings&) const = default;
};
CORVALITH_JSON_RECORD(SmartSettings);

}  // namespace corvalith::core
