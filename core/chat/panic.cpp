/*
 * Works out what panic mode changes on each platform, without applying anything itself. The
 * settings become one list of wanted mode changes, which is then split per platform by what its
 * connector can set. Validation is separate: planning uses the values as they are, so settings
 * should be checked before they get here.
 */
#include "core/chat/panic.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(PanicConfig, "PanicConfig", json::kAllDefault,
                           json::field("followers_only", &PanicConfig::followers_only),
                           json::field("followers_only_minutes", &PanicConfig::followers_only_minutes),
                           json::field("emote_only", &PanicConfig::emote_only),
                           json::field("slow_mode_seconds", &PanicConfig::slow_mode_seconds),
                           json::field("hold_new_accounts", &PanicConfig::hold_new_accounts),
                           json::field("pause_alerts", &PanicConfig::pause_alerts),
                           json::field("pause_tts", &PanicConfig::pause_tts), json::field("hotkey", &PanicConfig::hotkey),
                           json::field("subscribers_only", &PanicConfig::subscribers_only))

PanicPlan plan_panic_modes(const PanicConfig& config, const std::vector<ModCapabilities>& platforms, bool on) {
  // Built once and shared by all platforms, so each plan keeps this order: followers-only,
  // emote-only, subscribers-only, slow mode.
  std::vector<ChatModeChange> planned;
  // The minutes are included when switching off as well; `on` alone tells the two directions
  // apart.
  if (config.followers_only) planned.push_back({ChatMode::FollowersOnly, on, config.followers_only_minutes});
  if (config.emote_only) planned.push_back({ChatMode::EmoteOnly, on, std::nullopt});
  if (config.subscribers_only) planned.push_back({ChatMode::SubscribersOnly, on, std::nullopt});
  // With 0 slow mode is not planned at all, so ending panic mode does not switch it off either.
  if (config.slow_mode_seconds != 0) planned.push_back({ChatMode::Slow, on, config.slow_mode_seconds});
  PanicPlan plan;
  for (const auto& caps : platforms) {
    PlatformModePlan p{caps.platform, {}, {}};
    for (const auto& change : planned) {
      if (std::find(caps.modes.begin(), caps.modes.end(), change.mode) != caps.modes.end()) {
        p.changes.push_back(change);
      } else {
        // Recorded rather than dropped, so the caller can tell which wanted modes a platform
        // lacks. A platform with no modes still gets its own plan.
        p.unsupported.push_back(change.mode);
      }
    }
    plan.platforms.push_back(std::move(p));
  }
  // When panic mode ends these three keep their default of false, whatever the settings say.
  if (on) {
    plan.pause_alerts = config.pause_alerts;
    plan.pause_tts = config.pause_tts;
    plan.hold_new_accounts = config.hold_new_accounts;
  }
  return plan;
}

std::string_view to_text(PanicProblem problem) noexcept {
  switch (problem) {
    case PanicProblem::SlowMode: return "slow_mode_seconds: slow mode is 1 to 120 seconds (0 leaves it alone).";
    case PanicProblem::FollowersOnly: return "followers_only_minutes: followers-only can be up to 90 days.";
    case PanicProblem::Hotkey: return "hotkey: a shortcut like Ctrl+Shift+P, up to 40 characters.";
  }
  return {};
}

std::optional<PanicProblem> validate_panic_config(const PanicConfig& config) {
  // The value is unsigned and 0 is allowed, so only the upper limit needs a test.
  if (config.slow_mode_seconds > 120) return PanicProblem::SlowMode;
  // 90 days is 90 * 24 * 60 = 129,600 minutes, and exactly that is accepted.
  if (config.followers_only_minutes > 129600) return PanicProblem::FollowersOnly;
  if (base::has_control(config.hotkey) || base::count_chars(config.hotkey) > 40) return PanicProblem::Hotkey;
  return std::nullopt;
}

}  // namespace corvalith::core
