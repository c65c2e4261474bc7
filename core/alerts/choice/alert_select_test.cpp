/*
 * Checks three choices made for an incoming event: which alert rule answers it, which design key
 * it counts as, and which look of a design it gets. Small builders make the rules, events and
 * looks, and two wrappers reduce a selection to the chosen id or nullopt, so that an expectation
 * is one comparison. The rule cases turn on list order; the look cases turn on falling back from
 * one key to a related one, and from platform looks to general ones.
 */
#include <gtest/gtest.h>

#include "core/alerts/choice/alert_select.hpp"
#include "core/alerts/choice/variation_choice.hpp"

namespace corvalith::core {
namespace {

// An empty platform list leaves the rule open to the event's platform, whichever it is. The one
// look has no condition, so a rule that fits has something to show unless a test adds a condition
// to it.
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

// The seed is a fresh local on each call, so no expectation can influence the next through the
// random state.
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
  cond_only.variations[0].condition = Condition::IsGifted{};
  // The order matters: for a Twitch follow the disabled rule, the one with a capital F, the Kick
  // one and the one whose look needs a gift are all passed over before "follow" is reached.
  const AlertRule rules[] = {off, rule("caps", {"Follow"}), rule("kick", {"follow"}, {Platform::Kick}), cond_only,
                             rule("follow", {"follow"}), rule("tip", {"tip"})};
  EXPECT_EQ(chosen(rules, event(kind::Follow{})), "follow");
  // Both "kick" and "follow" accept this event; the earlier in the list wins.
  EXPECT_EQ(chosen(rules, event(kind::Follow{}, Platform::Kick)), "kick");
  // Backfilled events raise no alert, while replayed and test events below are treated like live
  // ones.
  EXPECT_EQ(chosen(rules, event(kind::Follow{}, Platform::Twitch, EventOrigin::Backfill)), std::nullopt);
  EXPECT_EQ(chosen(rules, event(kind::Follow{}, Platform::Twitch, EventOrigin::Replay)), "follow");
  EXPECT_EQ(chosen(rules, event(kind::Follow{}, Platform::Twitch, EventOrigin::Test)), "follow");
  // A rule for tips does exist, so it is the status alone that holds these back; the captured tip
  // below differs in nothing else.
  for (TipStatus s : {TipStatus::Pending, TipStatus::Refunded, TipStatus::Disputed}) {
    EXPECT_EQ(chosen(rules, event(kind::Tip{Actor{}, Money{100, "USD"}, {}, TipProvider::Stripe, "r", s})), std::nullopt);
  }
  EXPECT_EQ(chosen(rules, event(kind::Tip{Actor{}, Money{100, "USD"}, {}, TipProvider::Stripe, "r", TipStatus::Captured})),
            "tip");
  EXPECT_EQ(chosen(rules, event(kind::ChatMessage{})), std::nullopt);
  EXPECT_EQ(chosen(rules, event(kind::Ban{})), std::nullopt);
  EXPECT_EQ(chosen({}, event(kind::Follow{})), std::nullopt);
  const AlertRule subs[] = {rule("sub", {"subscription"})};
  // The last member is gifted_by. While it is set the "subscription" rule does not answer, and
  // resetting it makes the same event eligible.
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
  // The platform outweighs the month count: months is still 2 here, yet the key is Member and not
  // Resub.
  EXPECT_EQ(event_design_key(event(sub, Platform::Youtube)), K::Member);
  kind::PlatformGift gift{Actor{}, PlatformValue{ValueUnit{ValueUnit::Kind::Kicks, {}}, 5}, {}};
  EXPECT_EQ(event_design_key(event(gift)), K::Kicks);
  gift.value.unit = ValueUnit{ValueUnit::Kind::Other, "coins"};
  EXPECT_EQ(event_design_key(event(gift)), K::Bits);
  EXPECT_EQ(event_design_key(event(kind::ViewerCount{})), std::nullopt);
  // A fallback list starts with the key itself and goes on to broader ones. Begin and end come
  // from separate calls, so both calls must refer to the same storage.
  EXPECT_EQ(std::vector<K>(event_key_fallbacks(K::Kicks).begin(), event_key_fallbacks(K::Kicks).end()),
            (std::vector<K>{K::Kicks, K::Bits}));
  EXPECT_EQ(event_key_fallbacks(K::Raid).size(), 1u);
  EXPECT_EQ(event_key_fallbacks(K::Superchat)[1], K::Tip);
}

DesignVariation look(std::string id, std::optional<Condition> c = std::nullopt, std::int32_t priority = 0) {
  DesignVariation v;
  v.id = std::move(id);
  v.condition = std::move(c);
  v.priority = priority;
  return v;
}

// The key is written only on success; after a nullopt the caller's variable still holds its
// earlier value.
std::optional<std::string> look_id(const Design& d, const Event& e, EventKey* key = nullptr) {
  auto s = select_design_look(d, e);
  if (!s) return std::nullopt;
  if (key) *key = s->key;
  return s->variation->id;
}

TEST(AlertSelect, DesignLooks) {
  Design d;
  AlertContent c;
  c.events[EventKey::Sub].variations = {look("sub")};
  c.events[EventKey::Bits].variations = {look("bits")};
  c.events[EventKey::Follow].variations = {look("general-follow")};
  c.events[EventKey::Raid].variations = {look("raid")};
  c.platform_events[Platform::Twitch][EventKey::Follow].variations = {look("twitch-follow")};
  // Two looks share the top priority. No random state is passed to this selection, and the first
  // of the equals, "p7", is expected.
  c.events[EventKey::Tip].variations = {look("p5", Condition::HasMessage{}, 5), look("p7", Condition::HasMessage{}, 7),
                                        look("p7b", Condition::HasMessage{}, 7), look("default")};
  // Redeem has no unconditional look, so a redemption that fails the condition ends with none.
  c.events[EventKey::Redeem].variations = {look("only-cond", Condition::IsGifted{})};
  d.content = c;

  EventKey key{};
  kind::Subscription sub{Actor{}, Tier{tier::Tier1{}}, 1, {}, {}};
  EXPECT_EQ(look_id(d, event(sub, Platform::Youtube), &key), "sub");
  EXPECT_EQ(key, EventKey::Member);  // the event's own slot, though the look came from "sub"
  sub.months = 2;
  EXPECT_EQ(look_id(d, event(sub), &key), "sub");
  EXPECT_EQ(key, EventKey::Resub);
  EXPECT_EQ(look_id(d, event(kind::PlatformGift{Actor{}, PlatformValue{ValueUnit{ValueUnit::Kind::Kicks, {}}, 5}, {}},
                              Platform::Kick)),
            "bits");
  EXPECT_EQ(look_id(d, event(kind::Follow{})), "twitch-follow");
  EXPECT_EQ(look_id(d, event(kind::Follow{}, Platform::Kick)), "general-follow");
  EXPECT_EQ(look_id(d, event(kind::Raid{})), "raid");  // the Twitch map has no raid looks
  kind::Tip with_message{Actor{}, Money{1, "USD"}, std::string("hi"), TipProvider::Stripe, "r", TipStatus::Captured};
  EXPECT_EQ(look_id(d, event(with_message)), "p7");
  // Without a message the three conditional looks drop out and the unconditional one is left.
  with_message.message.reset();
  EXPECT_EQ(look_id(d, event(with_message)), "default");
  EXPECT_EQ(look_id(d, event(kind::RewardRedemption{})), std::nullopt);
  EXPECT_EQ(look_id(d, event(kind::ChatMessage{})), std::nullopt);
  Design theme;
  // A design whose content is a theme holds no alert looks to choose from.
  theme.content = ThemeContent{};
  EXPECT_EQ(look_id(theme, event(kind::Follow{})), std::nullopt);
}

}  // namespace
}  // namespace corvalith::core
