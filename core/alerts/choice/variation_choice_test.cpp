/*
 * Covers the condition test, the choice among looks and the starting look. Conditions are written
 * as JSON and parsed, so the table also exercises their text form. Random draws are checked by
 * computing the expected SplitMix64 output separately from the same seed and deriving the winner
 * from it, and the state is compared to show when a draw took place.
 */
#include "core/alerts/choice/variation_choice.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

Event event_of(EventKind k, Platform p = Platform::Twitch) {
  Event e;
  e.platform = p;
  e.kind = std::move(k);
  return e;
}

// The amount is in minor units, so 500 with "EUR" is 5.00.
Event tip(std::int64_t minor, std::string currency, std::optional<std::string> message = std::nullopt) {
  return event_of(kind::Tip{actor_with_name(Platform::Tips, "A"), Money{minor, std::move(currency)}, std::move(message),
                            TipProvider::Stripe, "ref", TipStatus::Captured},
                  Platform::Tips);
}

Event sub(Tier t, std::uint32_t months = 1, bool gifted = false) {
  return event_of(kind::Subscription{actor_with_name(Platform::Twitch, "S"), std::move(t), months, std::nullopt,
                                     gifted ? std::optional<Actor>(actor_with_name(Platform::Twitch, "G")) : std::nullopt});
}

// A parse failure is recorded with its text, and a default condition is returned so that the
// remaining cases still run.
Condition cond(std::string_view text) {
  auto c = json::from_text<Condition>(text);
  EXPECT_TRUE(c) << text;
  return c ? *c : Condition{};
}

TEST(VariationChoice, ConditionsAgainstEvents) {
  const Event raid = event_of(kind::Raid{actor_with_name(Platform::Kick, "R"), 10}, Platform::Kick);
  const Event bits = event_of(kind::PlatformGift{actor_with_name(Platform::Twitch, "B"),
                                                 PlatformValue{ValueUnit{ValueUnit::Kind::Bits, ""}, 500}, std::nullopt});
  const Event gifts = event_of(kind::GiftBatch{actor_with_name(Platform::Twitch, "G"), Tier{tier::Tier2{}}, 5});
  struct Case {
    std::string_view condition;
    // A reference, so the events in the table must be named variables that outlive it.
    const Event& event;
    bool want;
  };
  const Event tip5 = tip(500, "EUR", "gg wp");
  // One cent short of 5, and with a message of blanks only, so it serves both the amount and the
  // message cases.
  const Event tip499 = tip(499, "EUR", "  ");
  const Event usd = tip(1000, "USD");
  // Twelve months and a giver on a Prime tier let one event cover the month, gift and lowest-rank
  // cases.
  const Event prime = sub(Tier{tier::Prime{}}, 12, true);
  const Event tier2 = sub(Tier{tier::Tier2{}}, 3);
  // A named level ranks as 1, so it fails a minimum of tier 2.
  const Event level = sub(Tier{tier::Level{"1", "Gold"}});
  // Pairs differ in one respect to isolate a rule: 1000 minor units of USD match "usd" but not
  // "EUR", and 500 Bits fail once a currency is asked for although 500 is above 10. The empty
  // lists fix "any" as false and "all" as true.
  const Case cases[] = {
      {R"({"type":"amount_at_least","value":5})", tip5, true},
      {R"({"type":"amount_at_least","value":5})", tip499, false},
      {R"({"type":"amount_below","value":5})", tip499, true},
      {R"({"type":"amount_at_least","value":10,"currency":"EUR"})", usd, false},
      {R"({"type":"amount_at_least","value":10,"currency":"usd"})", usd, true},
      {R"({"type":"amount_at_least","value":10,"currency":"EUR"})", bits, false},
      {R"({"type":"amount_at_least","value":10})", raid, true},
      {R"({"type":"amount_at_least","value":10})", level, false},
      {R"({"type":"tier_is","tier":2})", tier2, true},
      {R"({"type":"tier_is","tier":2})", gifts, true},
      {R"({"type":"tier_at_least","tier":1})", prime, true},
      {R"({"type":"tier_at_least","tier":2})", prime, false},
      {R"({"type":"tier_at_least","tier":2})", level, false},
      {R"({"type":"tier_at_least","tier":1})", tip5, false},
      {R"({"type":"months_at_least","months":12})", prime, true},
      {R"({"type":"months_at_least","months":4})", tier2, false},
      {R"({"type":"platform_is","platform":"kick"})", raid, true},
      {R"({"type":"platform_is","platform":"kick"})", tip5, false},
      {R"({"type":"is_gifted"})", prime, true},
      {R"({"type":"is_gifted"})", tier2, false},
      {R"({"type":"is_gifted"})", gifts, true},
      {R"({"type":"has_message"})", tip5, true},
      {R"({"type":"has_message"})", tip499, false},
      {R"({"type":"has_message"})", raid, false},
      {R"({"type":"message_contains","text":"GG"})", tip5, true},
      {R"({"type":"message_contains","text":""})", tip5, false},
      {R"({"type":"message_contains","text":"lol"})", tip5, false},
      {R"({"type":"any","of":[]})", tip5, false},
      {R"({"type":"all","of":[]})", tip5, true},
      {R"({"type":"all","of":[{"type":"has_message"},{"type":"amount_at_least","value":6}]})", tip5, false},
      {R"({"type":"any","of":[{"type":"is_gifted"},{"type":"amount_at_least","value":4}]})", tip5, true},
  };
  for (const auto& c : cases) EXPECT_EQ(condition_matches(cond(c.condition), c.event), c.want) << c.condition;
  // A threshold that is not a number never matches.
  EXPECT_FALSE(condition_matches(Condition{condition::AmountAtLeast{std::nan(""), std::nullopt}}, tip5));
  // Comparisons with NaN are false in both directions, so below cannot be computed as the negation
  // of at least.
  EXPECT_FALSE(condition_matches(Condition{condition::AmountBelow{std::nan(""), std::nullopt}}, tip5));
}

Variation look(std::string id, std::optional<Condition> c = std::nullopt, std::int32_t priority = 0,
               std::uint32_t weight = 1) {
  Variation v = default_variation(id, "t");
  v.condition = std::move(c);
  v.priority = priority;
  v.weight = weight;
  return v;
}

TEST(VariationChoice, PicksByConditionPriorityAndWeight) {
  // The unconditional look comes first in the list, yet "B" is expected when its condition holds:
  // position does not put the fallback ahead.
  const std::vector<Variation> rule = {look("A"), look("B", cond(R"({"type":"amount_at_least","value":5})"))};
  std::uint64_t state = 7;
  EXPECT_EQ(pick_variation(rule, tip(500, "EUR"), state)->id, "B");
  EXPECT_EQ(pick_variation(rule, tip(499, "EUR"), state)->id, "A");
  // Neither pick had several looks to draw from, so the state is untouched.
  EXPECT_EQ(state, 7u);

  const std::vector<Variation> only_conditional = {look("B", cond(R"({"type":"is_gifted"})"))};
  EXPECT_EQ(pick_variation(only_conditional, tip(1, "EUR"), state), nullptr);

  // An empty "all" holds for any event, which leaves priority and weight as the deciding factors
  // in the cases that follow.
  const Condition any = cond(R"({"type":"all","of":[]})");
  const std::vector<Variation> prio = {look("low", any, 1), look("high", any, 2)};
  // Both match, but "high" is alone at priority 2, so again nothing is drawn.
  EXPECT_EQ(pick_variation(prio, tip(1, "EUR"), state)->id, "high");
  EXPECT_EQ(state, 7u);

  // Equal priority: one SplitMix64 step decides.
  auto output_after = [](std::uint64_t s) { return splitmix64_next(s); };
  // Zero weights make the total zero, so the index is the output modulo 2: even gives "x", odd
  // gives "y".
  const std::vector<Variation> zero = {look("x", any, 0, 0), look("y", any, 0, 0)};
  std::uint64_t s = 0;
  const char* want = output_after(0) % 2 == 0 ? "x" : "y";
  EXPECT_EQ(pick_variation(zero, tip(1, "EUR"), s)->id, want);
  // From state 0 a single step leaves exactly the increment, which proves that one draw was made.
  EXPECT_EQ(s, 0x9E3779B97F4A7C15ull);

  const std::vector<Variation> weighted = {look("x", any, 0, 3), look("y", any, 0, 1)};
  for (std::uint64_t seed = 0; seed < 64; ++seed) {
    std::uint64_t st = seed;
    // The weights 3 and 1 total 4; remainders 0 to 2 fall to "x" and 3 falls to "y". The expected
    // value works on a copy of the seed, so st still starts at seed.
    const std::string want_w = output_after(seed) % 4 == 3 ? "y" : "x";
    EXPECT_EQ(pick_variation(weighted, tip(1, "EUR"), st)->id, want_w) << seed;
  }
  // The pick above already advanced s once, so this call gives the second output.
  EXPECT_EQ(splitmix64_next(s), 0x6E789E6AA1B965F4ull) << "the published SplitMix64 sequence from seed 0, second output";
}

TEST(VariationChoice, DefaultVariation) {
  const Variation v = default_variation("tip-default", "{name} tipped {amount}!");
  // The whole text is compared, so a changed default, a renamed field or a different field order
  // fails here. Keep it in step with default_variation, which sets only some of these fields; the
  // others come from the type's own defaults.
  EXPECT_EQ(json::to_text(v),
            R"({"id":"tip-default","name":"Default","condition":null,"priority":0,"weight":1,"title":"{name} tipped {amount}!","body":"{message}","image":null,"sound":null,"volume":70,"duration_ms":7000,"tts":false,"layout":"stack","css":"","anim":{"in":"fade","out":"fade","text":"none","in_ms":400,"out_ms":350,"text_delay_ms":150},"custom_enabled":false,"html":"","fields":[],"field_values":{}})");
}

}  // namespace
}  // namespace corvalith::core
