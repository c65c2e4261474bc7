/*
 * Declares the JSON shape of alert conditions and searches them for an exact tier test. Conditions
 * form a tree: `All` and `Any` hold lists of further conditions, the other kinds are leaves.
 * Comparison and the search both walk it by recursion, so their depth follows the nesting.
 */
#include "core/model/condition.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

namespace condition {

// Defined here because Condition is still incomplete where the struct is declared. The lists
// compare element by element, so the same conditions in another order are not equal.
bool All::operator==(const All& o) const { return of == o.of; }
bool Any::operator==(const Any& o) const { return of == o.of; }

CORVALITH_JSON_RECORD_FORM(AmountAtLeast, "AmountAtLeast", field("value", &AmountAtLeast::value),
                           field("currency", &AmountAtLeast::currency))
CORVALITH_JSON_RECORD_FORM(AmountBelow, "AmountBelow", field("value", &AmountBelow::value),
                           field("currency", &AmountBelow::currency))
CORVALITH_JSON_RECORD_FORM(TierAtLeast, "TierAtLeast", field("tier", &TierAtLeast::tier))
CORVALITH_JSON_RECORD_FORM(TierIs, "TierIs", field("tier", &TierIs::tier))
CORVALITH_JSON_RECORD_FORM(MonthsAtLeast, "MonthsAtLeast", field("months", &MonthsAtLeast::months))
CORVALITH_JSON_RECORD_FORM(PlatformIs, "PlatformIs", field("platform", &PlatformIs::platform))
CORVALITH_JSON_RECORD_FORM(MessageContains, "MessageContains", field("text", &MessageContains::text))
CORVALITH_JSON_RECORD_FORM(All, "All", field("of", &All::of))
CORVALITH_JSON_RECORD_FORM(Any, "Any", field("of", &Any::of))

}  // namespace condition

// IsGifted and HasMessage have no record form above since they have no fields; the tag alone tells
// them.
CORVALITH_JSON_UNION_FORM(Condition, "Condition", json::tag("type"),
                          json::alt<condition::AmountAtLeast>("amount_at_least"),
                          json::alt<condition::AmountBelow>("amount_below"),
                          json::alt<condition::TierAtLeast>("tier_at_least"), json::alt<condition::TierIs>("tier_is"),
                          json::alt<condition::MonthsAtLeast>("months_at_least"),
                          json::alt<condition::PlatformIs>("platform_is"), json::alt<condition::IsGifted>("is_gifted"),
                          json::alt<condition::HasMessage>("has_message"),
                          json::alt<condition::MessageContains>("message_contains"),
                          json::alt<condition::All>("all"), json::alt<condition::Any>("any"))

bool condition_uses_tier_is(const Condition& c) {
  if (std::holds_alternative<condition::TierIs>(c)) return true;
  // Stays null for the leaf kinds; a variant holds one alternative, so at most one of the next two
  // lines sets it.
  const std::vector<Condition>* of = nullptr;
  if (const auto* all = std::get_if<condition::All>(&c)) of = &all->of;
  if (const auto* any = std::get_if<condition::Any>(&c)) of = &any->of;
  if (of == nullptr) return false;
  // For an all of [platform_is, any of [tier_is 2]] the first member gives false and the second
  // recurses and gives true. An empty list falls through to false.
  for (const auto& m : *of) {
    if (condition_uses_tier_is(m)) return true;
  }
  return false;
}

}  // namespace corvalith::core
