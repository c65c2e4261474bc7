// The chat features' settings as the routes hand them out: every member of
// the stored document, always, so the page gets exactly what is read next.
#pragma once

#include "base/json/value_fwd.hpp"
#include "core/audience/loyalty.hpp"
#include "core/bot/replies/welcome.hpp"
#include "core/chat/chat_filter.hpp"
#include "core/chat/panic.hpp"
#include "core/moments/moments_config.hpp"

namespace corvalith::core {

[[nodiscard]] json::Value chat_safety_settings_to_json(const PanicConfig& panic);
[[nodiscard]] json::Value filter_settings_to_json(const FilterConfig& filter);
[[nodiscard]] json::Value loyalty_settings_to_json(const LoyaltyConfig& loyalty);
[[nodiscard]] json::Value moments_settings_to_json(const MomentsConfig& moments);
[[nodiscard]] json::Value welcome_settings_to_json(const WelcomeConfig& welcome);

}  // namespace corvalith::core
