/*
 * Checks that the caller's list, not the map's own order or the order of sign-in, decides which
 * connected platform is picked.
 */
#include "engine/accounts/connector_map.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace corvalith::engine {
namespace {

struct FakeConnector {};

TEST(ConnectorMap, TheFirstConnectedPlatformFollowsTheListsOrder) {
  ConnectorMap<FakeConnector> map;
  using core::Platform;
  constexpr std::array wanted{Platform::Twitch, Platform::Kick, Platform::Youtube};
  EXPECT_EQ(first_connected_platform(map, wanted), std::nullopt);
  EXPECT_EQ(first_connected_platform(map, std::span<const Platform>{}), std::nullopt);
  map.put(Platform::Youtube, std::make_shared<FakeConnector>());
  map.put(Platform::Kick, std::make_shared<FakeConnector>());
  // YouTube was put in first, but Kick stands earlier in `wanted`; once Kick is taken out, YouTube
  // is next.
  EXPECT_EQ(first_connected_platform(map, wanted), Platform::Kick);
  (void)map.take(Platform::Kick);
  EXPECT_EQ(first_connected_platform(map, wanted), Platform::Youtube);
}

}  // namespace
}  // namespace corvalith::engine
