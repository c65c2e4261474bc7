// When an alert variation applies to an event: a money or count threshold,
// a tier or length of subscription, a platform, a gift, a message, or all or
// any of other conditions. Tagged "type"; `All` and `Any` nest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

struct Condition;

namespace condition {

struct AmountAtLeast {
  double value = 0;                     // inclusive
  std::optional<std::string> currency;  // none: whatever the event counts in
  bool operator==(const AmountAtLeast&) const = default;
};
CORVALITH_JSON_RECORD(AmountAtLeast);
struct AmountBelow {
  double value = 0;  // strict
  std::optional<std::string> currency;
  bool operator==(const AmountBelow&) const = default;
};
CORVALITH_JSON_RECORD(AmountBelow);
struct TierAtLeast {
  std::uint8_t tier = 0;
  bool operator==(const TierAtLeast&) const = default;
};
CORVALITH_JSON_RECORD(TierAtLeast);
struct TierIs {
  std::uint8_t tier = 0;
  bool operator==(const TierIs&) const = default;
};
CORVALITH_JSON_RECORD(TierIs);
struct MonthsAtLeast {
  std::uint32_t months = 0;
  bool operator==(const MonthsAtLeast&) const = default;
};
CORVALITH_JSON_RECORD(MonthsAtLeast);
struct PlatformIs {
  Platform platform = Platform::Twitch;
  bool operator==(const PlatformIs&) const = default;
};
CORVALITH_JSON_RECORD(PlatformIs);
struct IsGifted {
  bool operator==(const IsGifted&) const = default;
};
struct HasMessage {
  bool operator==(const HasMessage&) const = default;
};
struct MessageContains {
  std::string text;
  bool operator==(const MessageContains&) const = default;
};
CORVALITH_JSON_RECORD(MessageContains);
struct All {
  std::vector<Condition> of;  // empty: always true
  bool operator==(const All&) const;
};
CORVALITH_JSON_RECORD(All);
struct Any {
  std::vector<Condition> of;  // empty: never true
  bool operator==(const Any&) const;
};
CORVALITH_JSON_RECORD(Any);

}  // namespace condition

struct Condition
    : std::variant<condition::AmountAtLeast, condition::AmountBelow, condition::TierAtLeast, condition::TierIs,
                   condition::MonthsAtLeast, condition::PlatformIs, condition::IsGifted, condition::HasMessage,
                   condition::MessageContains, condition::All, condition::Any> {
  using variant::variant;
  using AmountAtLeast = condition::AmountAtLeast;
  using AmountBelow = condition::AmountBelow;
  using TierAtLeast = condition::TierAtLeast;
  using TierIs = condition::TierIs;
  using MonthsAtLeast = condition::MonthsAtLeast;
  using PlatformIs = condition::PlatformIs;
  using IsGifted = condition::IsGifted;
  using HasMessage = condition::HasMessage;
  using MessageContains = condition::MessageContains;
  using All = condition::All;
  using Any = condition::Any;
};
CORVALITH_JSON_UNION(Condition);

// True for tier_is, and for all or any holding one at any depth.
bool condition_uses_tier_is(const Condition& c);

}  // namespace corvalith::core
