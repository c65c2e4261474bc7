/*
 * Checks loyalty settings and moments settings with tables of cases. Most rows change one field of
 * a default config and give the expected problem text, or nothing when the settings are
 * acceptable. Since the defaults are valid, any problem reported must come from the changed field.
 */
#include "core/audience/loyalty.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/problem_text.hpp"
#include "core/moments/moments_config.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

TEST(LoyaltySettings, Check) {
  const std::string kLength = "name: call them something 1 to 20 characters long, like points.";
  const std::string kChars = "name: use letters, numbers, spaces, - and _ only.";
  struct Case {
    LoyaltyConfig config;
    std::optional<std::string> want;
  };
  auto named = [](std::string n) {
    LoyaltyConfig c;
    c.name = std::move(n);
    return c;
  };
  // Takes a pointer to a member, so one helper can set any of the 32-bit fields.
  auto with = [](std::uint32_t LoyaltyConfig::*m, std::uint32_t v) {
    LoyaltyConfig c;
    c.*m = v;
    return c;
  };
  // Two fields are wrong at once, to pin down that only the first in checking order, sub_bonus, is
  // reported.
  LoyaltyConfig several;
  several.sub_bonus = 2'000'000;
  several.raid_bonus = 2'000'000;
  // Limits are tested on both sides: 20 and 21 characters, 120 and 121 minutes, 1,000,000 and
  // 1,000,001 points. The name of three spaces is a length problem because it is trimmed before
  // counting.
  const Case cases[] = {
      {named(std::string(20, 'p')), std::nullopt},
      {named(std::string(21, 'p')), kLength},
      {named("Gold Coins"), std::nullopt},
      {named("xp_2"), std::nullopt},
      {named("M\u00fcnzen"), std::nullopt},
      {named("pts!"), kChars},
      {named(""), kLength},
      {named("   "), kLength},
      {with(&LoyaltyConfig::interval_min, 0), "interval_min: must be between 1 and 120 minutes."},
      {with(&LoyaltyConfig::interval_min, 121), "interval_min: must be between 1 and 120 minutes."},
      {with(&LoyaltyConfig::interval_min, 120), std::nullopt},
      {with(&LoyaltyConfig::tip_bonus, 1'000'000), std::nullopt},
      {with(&LoyaltyConfig::tip_bonus, 1'000'001), "tip_bonus: must be between 0 and 1,000,000."},
      {several, "sub_bonus: must be between 0 and 1,000,000."},
      {with(&LoyaltyConfig::per_interval, 1'000'001), "per_interval: must be between 0 and 1,000,000."},
      {with(&LoyaltyConfig::follow_bonus, 1'000'001), "follow_bonus: must be between 0 and 1,000,000."},
      {with(&LoyaltyConfig::raid_bonus, 1'000'001), "raid_bonus: must be between 0 and 1,000,000."},
  };
  // problem_text gives an optional text, so an accepted config compares equal to nullopt.
  for (const auto& c : cases) EXPECT_EQ(problem_text(validate_loyalty_config(c.config)), c.want) << c.config.name;
  // The first pair spells out its type so that the bare braces after it can convert to it.
  for (auto [name, want] : {std::pair<std::string, std::optional<std::string>>{"Points", std::nullopt},
                            {" points ", std::nullopt},
                            {"Gold Coins", std::nullopt},
                            {"Gems", "!gems"}}) {
    EXPECT_EQ(points_command_alias(named(name)), want) << name;
  }
  EXPECT_EQ(json::from_text<LoyaltyConfig>(R"({"name":"gems"})")->per_interval, 10u);
}

TEST(MomentsSettings, Check) {
  // Generic in both arguments because the moments fields differ in type; the rows write typed
  // values to match.
  auto with = [](auto member, auto value) {
    MomentsConfig c;
    c.*member = value;
    return c;
  };
  // One text serves both raid_viewers and big_sub_gift.
  const std::string kBig = "big_gift_value: that number is too big.";
  // big_tip is signed, so a negative value needs its own row. "Chime" is refused although chime is
  // a choice, which shows that the sound must match in case.
  const std::pair<MomentsConfig, std::optional<std::string>> cases[] = {
      {MomentsConfig{}, std::nullopt},
      {with(&MomentsConfig::big_tip, std::int64_t{100'000'001}), "big_tip: 0 to 100,000,000."},
      {with(&MomentsConfig::big_tip, std::int64_t{-1}), "big_tip: 0 to 100,000,000."},
      {with(&MomentsConfig::raid_viewers, 2'000'000u), kBig},
      {with(&MomentsConfig::big_sub_gift, 1001u), kBig},
      {with(&MomentsConfig::sound, std::string("Chime")), "sound: use chime, coin, bell or none."},
      {with(&MomentsConfig::volume, std::uint8_t{100}), std::nullopt},
      {with(&MomentsConfig::volume, std::uint8_t{101}), "volume: 0 to 100."},
      {with(&MomentsConfig::spike_factor, 1u), "spike_factor: 2 to 10 times the usual speed."},
      {with(&MomentsConfig::spike_factor, 11u), "spike_factor: 2 to 10 times the usual speed."},
      {with(&MomentsConfig::spike_min, 4u), "spike_min: 5 to 500 messages."},
      {with(&MomentsConfig::spike_min, 501u), "spike_min: 5 to 500 messages."},
  };
  // Prints the whole config on failure, as the rows carry no name to tell them apart.
  for (const auto& [config, want] : cases) EXPECT_EQ(problem_text(validate_moments_config(config)), want) << json::to_text(config);
}

}  // namespace
}  // namespace corvalith::core
