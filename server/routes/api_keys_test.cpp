/*
 * Calls the admin check and the expiry check directly, with no router or store, and compares the
 * exact messages that a refused caller would read.
 */
#include "server/routes/api_keys.hpp"

#include <gtest/gtest.h>

namespace corvalith::server {
namespace {

TEST(ApiKeysTest, KeysAreManagedOnlyAtThisComputer) {
  Request local;
  local.peer = PeerAddress::v4_address({127, 0, 0, 1}, 1);
  EXPECT_FALSE(require_local_key_admin(local));
  EXPECT_FALSE(require_local_key_admin(Request{})) << "an unknown peer passes";

  Request lan;
  lan.peer = PeerAddress::v4_address({192, 168, 1, 20}, 1);
  EXPECT_EQ(require_local_key_admin(lan)->message, "API keys are managed on this computer, not from another device.");
  // The copy keeps its loopback peer, so the refusal can come from the remote mark alone.
  Request relayed = local;
  relayed.remote = RemotePrincipal{"phone", RemoteRole::Owner};
  EXPECT_EQ(require_local_key_admin(relayed)->message,
            "API keys are managed on this computer, not over remote access.");
}

TEST(ApiKeysTest, ExpiryWithinFiveYears) {
  constexpr std::int64_t now = 1'700'000'000'000;
  EXPECT_FALSE(check_key_expiry(std::nullopt, now));
  EXPECT_EQ(check_key_expiry(now, now)->message, "Expiry time must be in the future.");
  // The limit is inclusive: exactly five years ahead passes and one more millisecond is refused.
  EXPECT_FALSE(check_key_expiry(now + kMaxKeyLifeMs, now));
  EXPECT_EQ(check_key_expiry(now + kMaxKeyLifeMs + 1, now)->message,
            "Expiry time cannot be more than 5 years in the future.");
}

}  // namespace
}  // namespace corvalith::server
