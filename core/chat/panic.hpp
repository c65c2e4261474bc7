// Panic mode (raid protection): its settings with their check, and the plan
// of chat-mode changes it applies on each connected platform, split into
// what the platform can set and what it cannot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/event_values.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

struct PanicConfig {
  bool followers_only = true;
  std::uint32_t followers_only_minutes = 10;
  bool emote_only = false;
  std::uint32_t slow_mode_seconds = 10;  // 0 leaves slow mode alone
  bool hold_new_accounts = true;
  bool pause_alerts = true;
  bool pause_tts = true;
  std::string hotkey = "Ctrl+Alt+Shift+P";
  bool subscribers_only = false;
  bool operator==(const PanicConfig&) const = default;
};
CORVALITH_JSON_RECORD(PanicConfig);

struct ChatModeChange {
  ChatMode mode = ChatMode::FollowersOnly;
  bool on = false;
  std::optional<std::uint32_t> value;  // minutes for followers-only, seconds for slow mode
  bool operator==(const ChatModeChange&) const = default;
};

// What moderation a platform's connector allows: the chat modes it can set,
// and whether it can time out, ban and delete.
struct ModCapabilities {
  Platform platform = Platform::Twitch;
  std::vector<ChatMode> modes;
  bool can_timeout = true;
  bool can_ban = true;
  bool can_delete = true;
  bool operator==(const ModCapabilities&) const = default;
};

struct PlatformModePlan {
  Platform platform = Platform::Twitch;
  std::vector<ChatModeChange> changes;
  std::vector<ChatMode> unsupported;
  bool operator==(const PlatformModePlan&) const = default;
};

struct PanicPlan {
  std::vector<PlatformModePlan> platforms;
  bool pause_alerts = false;
  bool pause_tts = false;
  bool hold_new_accounts = false;
  bool operator==(const PanicPlan&) const = default;
};

// The same changes switch the modes on when panic mode starts (`on`) and
// off when it ends.
PanicPlan plan_panic_modes(const PanicConfig& config, const std::vector<ModCapabilities>& platforms, bool on);

// What is wrong with panic mode settings, by field.
enum class PanicProblem : std::uint8_t {
  SlowMode,       // "slow_mode_seconds: slow mode is 1 to 120 seconds (0 leaves it alone)."
  FollowersOnly,  // "followers_only_minutes: followers-only can be up to 90 days."
  Hotkey,         // "hotkey: a shortcut like Ctrl+Shift+P, up to 40 characters."
};
[[nodiscard]] std::string_view to_text(PanicProblem problem) noexcept;

[[nodiscard]] std::optional<PanicProblem> validate_panic_config(const PanicConfig& config);

}  // namespace corvalith::core
