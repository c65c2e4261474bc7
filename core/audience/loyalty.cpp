/*
 * Ties the loyalty settings to their JSON form, checks them before use and derives a chat command
 * from the currency's name. Validation works on a trimmed view and leaves the config as it is, so
 * a stored name may keep its outer spaces; the alias therefore trims again. The alias does not
 * repeat the length and character checks, so it expects settings that passed validation.
 */
#include "core/audience/loyalty.hpp"

#include "base/json/form.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

// Every field may be left out of the JSON and then keeps the struct's default: {"name":"gems"}
// still earns 10 per interval.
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
  // 0xAA and 0xB2 are the first code points past ASCII that are alphabetic and numeric, so lower
  // ones skip the Unicode lookups. The "ü" in "Münzen" passes here.
  return (c >= 0xAA && base::is_alphabetic(c)) || (c >= 0xB2 && base::is_numeric(c));
}

}  // namespace

std::string_view to_text(LoyaltyProblem problem) noexcept {
  switch (problem) {
    case LoyaltyProblem::NameLength: return "name: call them something 1 to 20 characters long, like points.";
    case LoyaltyProblem::NameChars: return "name: use letters, numbers, spaces, - and _ only.";
    case LoyaltyProblem::IntervalRange: return "interval_min: must be between 1 and 120 minutes.";
    case LoyaltyProblem::PerIntervalRange: return "per_interval: must be between 0 and 1,000,000.";
    case LoyaltyProblem::FollowBonusRange: return "follow_bonus: must be between 0 and 1,000,000.";
    case LoyaltyProblem::SubBonusRange: return "sub_bonus: must be between 0 and 1,000,000.";
    case LoyaltyProblem::TipBonusRange: return "tip_bonus: must be between 0 and 1,000,000.";
    case LoyaltyProblem::RaidBonusRange: return "raid_bonus: must be between 0 and 1,000,000.";
  }
  return {};
}

std::optional<LoyaltyProblem> validate_loyalty_config(const LoyaltyConfig& config) {
  std::string_view name = base::trim(config.name);
  // Counts characters, not bytes: "Münzen" is 6 long though it takes 7 bytes in UTF-8. A name of
  // spaces only trims to 0 and is refused.
  std::size_t chars = base::count_chars(name);
  if (chars < 1 || chars > 20) return LoyaltyProblem::NameLength;
  for (char32_t c : base::Utf8Chars{name}) {
    if (!name_char(c)) return LoyaltyProblem::NameChars;
  }
  if (config.interval_min < 1 || config.interval_min > 120) return LoyaltyProblem::IntervalRange;
  // The order of this table decides which problem is reported: with sub_bonus and raid_bonus both
  // too high, sub_bonus is named. The amounts are unsigned, so only the upper limit needs a test.
  const std::pair<LoyaltyProblem, std::uint32_t> amounts[] = {{LoyaltyProblem::PerIntervalRange, config.per_interval},
                                                              {LoyaltyProblem::FollowBonusRange, config.follow_bonus},
                                                              {LoyaltyProblem::SubBonusRange, config.sub_bonus},
                                                              {LoyaltyProblem::TipBonusRange, config.tip_bonus},
                                                              {LoyaltyProblem::RaidBonusRange, config.raid_bonus}};
  for (auto [problem, value] : amounts) {
    if (value > 1'000'000) return problem;
  }
  return std::nullopt;
}

std::optional<std::string> points_command_alias(const LoyaltyConfig& config) {
  std::string name = base::to_lower(base::trim(config.name));
  // Lowering comes first, so "Points" is also recognised as the default name and gets no alias.
  if (name.empty() || name.find(' ') != std::string::npos || name == "points") return std::nullopt;
  return "!" + name;
}

}  // namespace corvalith::core
