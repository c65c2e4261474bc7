/*
 * Checks the label texts against hand-built state, with no event tally in between. Latest values
 * are set field by field on one struct, tip lists come from a small helper, and supporters are
 * written straight into the stats map. Amounts are in minor units, so 50000 in INR reads as 500.
 */
#include "core/labels/label_texts.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

TEST(LabelTexts, Latest) {
  LatestValues v;
  // Empty text and no text are different answers: an unknown tip gives "", while a source of
  // another kind gives nothing, so the caller knows to look elsewhere.
  EXPECT_EQ(latest_label_text(v, LabelSource::LatestTip), "");
  EXPECT_FALSE(latest_label_text(v, LabelSource::SessionTips));
  v.latest_follower = "Ann";
  v.latest_gifter = LatestGift{"Gia", 5};
  v.latest_tip = LatestTip{"Asha", "INR", 50000};
  v.latest_bits = LatestBits{"Bo", 1500};
  v.latest_raid = LatestRaid{"Rae", 42};
  EXPECT_EQ(latest_label_text(v, LabelSource::LatestFollower), "Ann");
  EXPECT_EQ(latest_label_text(v, LabelSource::LatestGifter), "Gia (5)");
  EXPECT_EQ(latest_label_text(v, LabelSource::LatestTip), "Asha \u20b9500");
  EXPECT_EQ(latest_label_text(v, LabelSource::LatestBits), "Bo 1,500 bits");
  EXPECT_EQ(latest_label_text(v, LabelSource::LatestRaid), "Rae (42)");
}

TipRecord tip(std::string key, std::string name, std::string currency, std::int64_t amount) {
  return {std::move(key), std::move(name), std::move(currency), amount, std::nullopt, false};
}

TEST(LabelTexts, TipsAndTopTip) {
  EXPECT_EQ(tips_total_text({}), "0");
  std::vector<TipRecord> tips = {tip("a", "Asha", "INR", 500), tip("b", "Ben", "USD", 300)};
  EXPECT_EQ(tips_total_text(tips), "\u20b95 \u00b7 $3");

  LabelStats s;
  // Ann's two tips share the key "a" and add up to 600, which beats Bob's single 500.
  s.tips = {tip("a", "Ann", "USD", 300), tip("b", "Bob", "USD", 500), tip("a", "Ann", "USD", 300)};
  EXPECT_EQ(top_tip_text(s), "Ann $6");
  // The raw number does not decide between currencies: 1000 yen rank below 700 US cents.
  s.tips = {tip("j", "Jun", "JPY", 1000), tip("u", "Uma", "USD", 700)};
  EXPECT_EQ(top_tip_text(s), "Uma $7");
  s.tips = {};
  EXPECT_EQ(top_tip_text(s), "");
}

TEST(LabelTexts, TopSupporter) {
  LabelStats s;
  s.supporters["raider"] = Supporter{"Raider", {}, 0, 0, 3};
  s.supporters["refunded"] = Supporter{"Refunded", {{"USD", 0}}, 0, 0, 0};
  EXPECT_EQ(top_supporter_text(s), "");
  // 499 bits score 499, one short of the 500 that a single sub brings.
  s.supporters["bits"] = Supporter{"Bitsy", {}, 0, 499, 0};
  s.supporters["sub"] = Supporter{"Subby", {}, 1, 0, 0};
  EXPECT_EQ(top_supporter_text(s), "Subby (1 sub)");
  s.supporters["asha"] = Supporter{"Asha", {{"USD", 500}}, 2, 300, 0};
  EXPECT_EQ(top_supporter_text(s), "Asha ($5, 2 subs, 300 bits)");
  LabelStats only;
  // Money that adds up to zero is left out of the text.
  only.supporters["x"] = Supporter{"Xi", {{"USD", 0}}, 0, 300, 0};
  EXPECT_EQ(top_supporter_text(only), "Xi (300 bits)");
  only.supporters["x"] = Supporter{"Xi", {}, 2, 0, 0};
  EXPECT_EQ(top_supporter_text(only), "Xi (2 subs)");
}

}  // namespace
}  // namespace corvalith::core
