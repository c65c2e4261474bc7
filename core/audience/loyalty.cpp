#include "core/audience/loyalty.hpp"

#include "base/json/form.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(LoyaltyConfig, "LoyaltyConfig", json::kAllDefault,
                           json::field("enabled", &LoyaltyConfig::enabled), json::field("name", &LoyaltyConfig::name),
                           json::field("per_interval", &LoyaltyConfig::per_interval),
                           json::field("interval_min", &LoyaltyConfig::interval_min),
                           json::field("follow_bonus", &LoyaltyConfig::follow_bonus),
                           json::field("sub_bonus", &LoyaltyConfig::sub_bonus),
                           json::field("tip_bonus", &LoyaltyConfig::tip_bonus),
                           json::field("raid_bonus", &LoyaltyConfig::raid_bonus))

namespace {

bool name_char(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_') {
    return true;
  }
  return (c >= 0xAA && base::is_alphabetic(c)) || (c >= 0xB2 && base::is_numeric(c));
}

}  // namespace

std::optional<std::string> validate_loyalty_config(const LoyaltyConfig& config) {
  std::string_view name = base::trim(config.name);
  std::size_t chars = base::count_chars(name);
  if (chars < 1 || chars > 20) return "name: call them something 1 to 20 characters long, like points.";
  for (char32_t c : base::Utf8Chars{name}) {
    if (!name_char(c)) return "name: use letters, numbers, spaces, - and _ only.";
  }
  if (config.interval_min < 1 || config.interval_min > 120) return "interval_min: must be between 1 and 120 minutes.";
  const std::pair<const char*, std::uint32_t> amounts[] = {{"per_interval", config.per_interval},
                                                           {"follow_bonus", config.follow_bonus},
                                                           {"sub_bonus", config.sub_bonus},
                                                           {"tip_bonus", config.tip_bonus},
                                                           {"raid_bonus", config.raid_bonus}};
  for (auto [field, value] : amounts) {
    if (value > 1'000'000) return std::string(field) + ": must be between 0 and 1,000,000.";
  }
  return std::nullopt;
}

std::optional<std::string> points_command_alias(const LoyaltyConfig& config) {
  std::string name = base::to_lower(base::trim(config.name));
  if (name.empty() || name.find(' ') != std::string::npos || name == "points") return std::nullopt;
  return "!" + name;
}

}  // namespace corvalith::core
