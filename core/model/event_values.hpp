// The small values audience events carry besides people and messages: the
// tier of a subscription, a gift counted in a platform's own currency, the
// provider and state of a tip's payment, why a reversal takes an event back,
// and the chat mode a mode change reports.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/json/declare.hpp"
#include "base/json/error.hpp"

namespace corvalith::core {

namespace tier {

struct Prime {
  bool operator==(const Prime&) const = default;
};
struct Tier1 {
  bool operator==(const Tier1&) const = default;
};
struct Tier2 {
  bool operator==(const Tier2&) const = default;
};
struct Tier3 {
  bool operator==(const Tier3&) const = default;
};
// A membership level the platform names itself.
struct Level {
  std::string id;
  std::string name;
  bool operator==(const Level&) const = default;
};
CORVALITH_JSON_RECORD(Level);

}  // namespace tier

struct Tier : std::variant<tier::Prime, tier::Tier1, tier::Tier2, tier::Tier3, tier::Level> {
  using variant::variant;
  using Prime = tier::Prime;
  using Tier1 = tier::Tier1;
  using Tier2 = tier::Tier2;
  using Tier3 = tier::Tier3;
  using Level = tier::Level;
};
CORVALITH_JSON_UNION(Tier);

// The platform currency a gift is counted in. Written "bits", "kicks" or
// "jewels", and another unit as {"other":"<its name>"}; a bare "other" reads
// too, as an other unit without a name.
struct ValueUnit {
  enum class Kind : std::uint8_t { Bits, Kicks, Jewels, Other };
  Kind kind = Kind::Bits;
  std::string other;  // the unit's own name; only for Kind::Other
  bool operator==(const ValueUnit&) const = default;
};

struct PlatformValue {
  ValueUnit unit;
  std::uint64_t amount = 0;
  bool operator==(const PlatformValue&) const = default;
};
CORVALITH_JSON_RECORD(PlatformValue);

enum class TipProvider : std::uint8_t { Razorpay, Stripe, Paypal, KoFi };
CORVALITH_JSON_ENUM(TipProvider);

enum class TipStatus : std::uint8_t { Pending, Captured, Refunded, Disputed };
CORVALITH_JSON_ENUM(TipStatus);

enum class ReversalReason : std::uint8_t { Refund, Chargeback, Cancelled };
CORVALITH_JSON_ENUM(ReversalReason);

enum class ChatMode : std::uint8_t { FollowersOnly, SubscribersOnly, EmoteOnly, Slow, UniqueChat };
CORVALITH_JSON_ENUM(ChatMode);

}  // namespace corvalith::core

namespace corvalith::json {

class Deserializer;
class Serializer;
template <class T>
struct Codec;

template <>
struct Codec<core::ValueUnit> {
  [[nodiscard]] static Status read(Deserializer& de, core::ValueUnit& out);
  static void write(Serializer& s, const core::ValueUnit& v);
};

}  // namespace corvalith::json
