/*
 * Pins the kind name of every event key in one call, which also proves that order and repeats are
 * kept.
 */
#include "core/look/alert_event_kinds.hpp"

#include <gtest/gtest.h>

#include <array>

namespace corvalith::core {
namespace {

TEST(AlertEventKinds, EachKeyNamesTheKindThatFeedsItAndRepeatsStay) {
  // All twelve keys in declaration order; a key added to the enum is not covered until it is added
  // here and below.
  constexpr std::array keys{EventKey::Follow, EventKey::Sub,  EventKey::Resub,     EventKey::Gift,
                            EventKey::Member, EventKey::Bits, EventKey::Kicks,     EventKey::Jewels,
                            EventKey::Tip,    EventKey::Superchat, EventKey::Raid, EventKey::Redeem};
  EXPECT_EQ(alert_event_kind_names(keys),
            (std::vector<std::string_view>{"follow", "subscription", "subscription", "gift_batch", "subscription",
                                           "platform_gift", "platform_gift", "platform_gift", "tip", "paid_message",
                                           "raid", "reward_redemption"}));
}

}  // namespace
}  // namespace corvalith::core
