// The end-credits roll: everyone who supported a stream (followers,
// subscribers, gifters, tippers with their money, bits, KICKs and jewels,
// raiders and the moderators who helped), each list capped at 200 names,
// merged per platform and name and kept in its order; one live event at a
// time, and refunds taken off again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

struct CreditFollower {
  std::string name;
  Platform platform = Platform::Twitch;
  bool operator==(const CreditFollower&) const = default;
};
CORVALITH_JSON_RECORD(CreditFollower);

struct CreditSub {
  std::string name;
  std::uint32_t months = 0;
  std::uint32_t gifts = 0;
  Platform platform = Platform::Twitch;
  bool operator==(const CreditSub&) const = default;
};
CORVALITH_JSON_RECORD(CreditSub);

struct CreditGifter {
  std::string name;
  std::uint32_t gifts = 0;
  Platform platform = Platform::Twitch;
  bool operator==(const CreditGifter&) const = default;
};
CORVALITH_JSON_RECORD(CreditGifter);

struct CreditTipper {
  std::string name;
  std::vector<Money> amounts;  // at most one per currency
  std::uint64_t bits = 0;
  std::uint64_t kicks = 0;
  std::uint64_t jewels = 0;
  Platform platform = Platform::Twitch;
  bool operator==(const CreditTipper&) const = default;
};
CORVALITH_JSON_RECORD(CreditTipper);

struct CreditRaider {
  std::string name;
  std::uint32_t viewers = 0;
  Platform platform = Platform::Twitch;
  bool operator==(const CreditRaider&) const = default;
};
CORVALITH_JSON_RECORD(CreditRaider);

struct CreditMod {
  std::string name;
  Platform platform = Platform::Twitch;
  bool operator==(const CreditMod&) const = default;
};
CORVALITH_JSON_RECORD(CreditMod);

struct CreditsRoll {
  std::optional<std::int64_t> started_at;
  std::vector<CreditFollower> followers;  // in the order the follows came
  std::vector<CreditSub> subs;
  std::vector<CreditGifter> gifters;
  std::vector<CreditTipper> tippers;
  std::vector<CreditRaider> raiders;
  std::vector<CreditMod> mods;
  bool operator==(const CreditsRoll&) const = default;
};
CORVALITH_JSON_RECORD(CreditsRoll);

inline constexpr std::size_t kCreditsListCap = 200;

// False when the event earns nothing, the follower or moderator is already
// listed, a subscriber's months do not grow, or a new name meets a full list.
bool credit_event(CreditsRoll& roll, const Event& event);

// Takes a refunded tip or paid message off its tipper; false when no amount
// of that currency was found.
bool credit_reversal(CreditsRoll& roll, Platform platform, const Actor& actor, const Money& money);

}  // namespace corvalith::core
