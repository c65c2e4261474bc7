/*
 * Builds one fixed sample event for a kind and platform, or none when the pair has no sample. The
 * common members are filled first, then a chain of exact comparisons picks the kind's own values.
 * The id is left empty here. The same kind can differ by platform, as with the unit of a platform
 * gift or the tier of a subscription.
 */
#include "core/alerts/playing/test_events.hpp"

namespace corvalith::core {

namespace {

bool one_of(Platform p, std::initializer_list<Platform> list) {
  for (Platform x : list) {
    if (x == p) return true;
  }
  return false;
}

}  // namespace

std::optional<Event> make_test_event(std::string_view kind, Platform platform, std::int64_t now_ms) {
  using P = Platform;
  Event e;
  e.occurred_at = now_ms;
  e.received_at = now_ms;
  e.origin = EventOrigin::Test;
  e.platform = platform;
  // The event is captured by reference, so the actor gets whatever platform the event has at the
  // moment of the call.
  const auto person = [&](std::string_view name) { return actor_with_name(e.platform, name); };

  if (kind == "tip") {
    // This has to come before person() is called, or the tipper would carry the platform that was
    // asked for instead of Tips.
    e.platform = P::Tips;
    // Money is given in minor units, so 50,000 INR here is 500 rupees.
    e.kind = kind::Tip{person("Asha"), Money{50'000, "INR"}, std::string("Keep it up!"), TipProvider::Razorpay, "test",
                       TipStatus::Captured};
  } else if (kind == "raid" && one_of(platform, {P::Twitch, P::Kick})) {
    e.kind = kind::Raid{person("CaptainCozy"), 42};
  } else if (kind == "follow" && one_of(platform, {P::Twitch, P::Kick})) {
    e.kind = kind::Follow{person("NovaRiver")};
  } else if (kind == "gift_batch" && one_of(platform, {P::Twitch, P::Youtube, P::Kick})) {
    e.kind = kind::GiftBatch{person("GiftGoblin"), Tier{tier::Tier1{}}, 5};
  } else if (kind == "paid_message" && platform == P::Youtube) {
    e.kind = kind::PaidMessage{person("Arjun"), Money{19'900, "INR"}, content_from_text("Super Chat for the win"), {}};
  } else if (kind == "subscription" && one_of(platform, {P::Twitch, P::Kick})) {
    e.kind = kind::Subscription{person("PixelPanda"), Tier{tier::Tier1{}}, 6,
                                content_from_text("Six months already, love the streams"), {}};
  } else if (kind == "subscription" && platform == P::Youtube) {
    e.kind = kind::Subscription{person("Meera Plays"), Tier{tier::Level{"lvl1", "Member"}}, 1, {}, {}};
  } else if (kind == "platform_gift" && platform == P::Twitch) {
    e.kind = kind::PlatformGift{person("BitBaron"), PlatformValue{ValueUnit{ValueUnit::Kind::Bits, {}}, 500},
                                content_from_text("Cheer500 clutch play")};
  } else if (kind == "platform_gift" && platform == P::Youtube) {
    e.kind = kind::PlatformGift{person("Arjun"), PlatformValue{ValueUnit{ValueUnit::Kind::Jewels, {}}, 500}, {}};
  } else if (kind == "platform_gift" && platform == P::Kick) {
    e.kind = kind::PlatformGift{person("KickKing"), PlatformValue{ValueUnit{ValueUnit::Kind::Kicks, {}}, 100}, {}};
  } else if (kind == "reward_redemption" && one_of(platform, {P::Twitch, P::Kick})) {
    e.kind = kind::RewardRedemption{person("SnackAttack"), "Hydrate!", 500, {}};
  } else {
    // Names are compared with their case, so "Tip" ends here, as does a known kind on a platform
    // its branch doesn't list.
    return std::nullopt;
  }
  return e;
}

}  // namespace corvalith::core
