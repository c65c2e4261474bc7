/*
 * Tests which rule an event selects and which design slots it maps to. Small builders make rules
 * and events that differ from a plain default in one respect, so each expectation isolates one
 * filter. The selection test uses one ordered rule list, where the rules placed before "follow"
 * must each be passed over for a Twitch follow.
 */
#include <gtest/gtest.h>

#include "core/alert_select.hpp"
#include "core/variation_choice.hpp"

namespace corvalith::core {
namespace {

// An enabled rule with a single unconditional look; no platforms means that it applies to all of
// them.
AlertRule rule(std::string id, std::vector<std::string> kinds, std::vector<Platform> platforms = {}) {
  AlertRule r;
  r.id = std::move(id);
  r.enabled = true;
  r.kinds = std::move(kinds);
  r.platforms = std::move(platforms);
  r.variations = {default_variation(r.id + "-default", "{name}")};
  return r;
}

Event event(EventKind k, Platform p = Platform::Twitch, EventOrigin o = EventOrigin::Live) {
  Event e;
  e.kind = std::move(k);
  e.platform = p;
  e.origin = o;
  return e;
}

// Reduces the selection to the rule's id. The seed starts at 1 on each call, so results don't
// depend on earlier ones.
std::optional<std::string> chosen(std::span<const AlertRule> rules, const Event& e) {
  std::uint64_t seed = 1;
  auto s = select_alert_rule(rules, e, seed);
  if (!s) return std::nullopt;
  return s->rule->id;
}

TEST(AlertSelect, RulesInOrder) {
  AlertRule off = rule("off", {"follow"});
  off.enabled = false;
  AlertRule cond_only = rule("cond", {"follow"});
  // Turns the rule's only look into a conditional one that a follow doesn't meet, so the rule
  // matches by kind but has nothing to show.
  cond_only.variations[0].condition = Condition::IsGifted{};
  // For a Twitch follow, "off" is disabled, "caps" differs in case, "kick" is for another platform
  // and "cond" has no fitting look, which leaves "follow". On Kick, the earlier "kick" wins.
  const AlertRule rules[] = {off, rule("caps", {"Follow"}), rule("kick", {"follow"}, {Platform::Kick}), cond_only,
                             rule("follow", {"follow"}), rule("tip", {"tip"})};
  EXPECT_EQ(chosen(rules, event(kind::Follow{})), "follow");
  EXPECT_EQ(chosen(rules, event(kind::Follow{}, Platform::Kick)), "kick");
  EXPECT_EQ(chosen(rules, event(kind::Follow{}, Platform::Twitch, EventOrigin::Backfill)), std::nullopt);
  EXPECT_EQ(chosen(rules, event(kind::Follow{}, Platform::Twitch, EventOrigin::Replay)), "follow");
  EXPECT_EQ(chosen(rules, event(kind::Follow{}, Platform::Twitch, EventOrigin::Test)), "follow");
  for (TipStatus s : {TipStatus::Pending, TipStatus::Refunded, TipStatus::Disputed}) {
    EXPECT_EQ(chosen(rules, event(kind::Tip{Actor{}, Money{100, "USD"}, {}, TipProvider::Stripe, "r", s})), std::nullopt);
  }
  EXPECT_EQ(chosen(rules, event(kind::Tip{Actor{}, Money{100, "USD"}, {}, TipProvider::Stripe, "r", TipStatus::Captured})),
            "tip");
  EXPECT_EQ(chosen(rules, event(kind::ChatMessage{})), std::nullopt);
  EXPECT_EQ(chosen(rules, event(kind::Ban{})), std::nullopt);
  EXPECT_EQ(chosen({}, event(kind::Follow{})), std::nullopt);
  const AlertRule subs[] = {rule("sub", {"subscription"})};
  // The last field is the giver. While it is set the subscription selects nothing; once it is
  // reset, the same event selects "sub".
  kind::Subscription gifted{Actor{}, Tier{tier::Tier1{}}, 1, {}, Actor{}};
  EXPECT_EQ(chosen(subs, event(gifted)), std::nullopt);
  gifted.gifted_by.reset();
  EXPECT_EQ(chosen(subs, event(gifted)), "sub");
}

TEST(AlertSelect, DesignKeys) {
  using K = EventKey;
  kind::Subscription sub{Actor{}, Tier{tier::Tier1{}}, 1, {}, {}};
  EXPECT_EQ(event_design_key(event(sub)), K::Sub);
  sub.months = 2;
  EXPECT_EQ(event_design_key(event(sub)), K::Resub);
  // The platform outweighs the months: this subscription has two, yet on YouTube it is a Member
  // and not a Resub.
  EXPECT_EQ(event_design_key(event(sub, Platform::Youtube)), K::Member);
  kind::PlatformGift gift{Actor{}, PlatformValue{ValueUnit{ValueUnit::Kind::Kicks, {}}, 5}, {}};
  EXPECT_EQ(event_design_key(event(gift)), K::Kicks);
  // A unit without a slot of its own lands in the Bits slot.
  gift.value.unit = ValueUnit{ValueUnit::Kind::Other, "coins"};
  EXPECT_EQ(event_design_key(event(gift)), K::Bits);
  EXPECT_EQ(event_design_key(event(kind::ViewerCount{})), std::nullopt);
  EXPECT_EQ(std::vector<K>(event_key_fallbacks(K::Kicks).begin(), event_key_fallbacks(K::Kicks).end()),
            (std::vector<K>{K::Kicks, K::Bits}));
  EXPECT_EQ(event_key_fallbacks(K::Raid).size(), 1u);
  EXPECT_EQ(event_key_fallbacks(K::Superchat)[1], K::Tip);
}

}  // namespace
}  // namespace corvalith::core
