/*
 * Saves account rows and keychain entries for two platforms, disconnects one of them, and checks
 * that the other's row and entry stay as they were. The bus is subscribed before the call, so the
 * frames it sends wait in the subscription and can be read back in order afterwards.
 */
#include "engine/accounts/disconnect_account.hpp"

#include <gtest/gtest.h>

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {
namespace {

class DisconnectAccount : public testing::EngineTest {};

// One platform's sign-in, rows and state go; the page is sent the
// connectors' states, then the links without the account.
TEST_F(DisconnectAccount, ForgetsOnePlatformAndTellsThePage) {
  for (const char* p : {"twitch", "youtube"}) {
    store::ConnectedAccount a;
    a.platform = p;
    a.user_id = "u";
    a.login = "ada";
    a.display_name = "Ada";
    ASSERT_TRUE(store::upsert_account(engine_->store(), a));
  }
  ASSERT_TRUE(engine_->secrets().set("twitch-tokens", "secret"));
  ASSERT_TRUE(engine_->secrets().set("youtube-tokens", "other"));
  auto live = engine_->bus().subscribe_live();

  ASSERT_TRUE(run(disconnect_account(engine_, core::Platform::Twitch)));
  // The outer `value()` asks that the keychain could be read at all; the nullopt inside it means
  // the entry is gone.
  EXPECT_EQ(engine_->secrets().get("twitch-tokens").value(), std::nullopt);
  EXPECT_EQ(engine_->secrets().get("youtube-tokens").value(), std::optional<std::string>("other"));
  const auto accounts = store::list_accounts(engine_->store());
  ASSERT_TRUE(accounts && accounts->size() == 1u);
  EXPECT_EQ(accounts->front().platform, "youtube");
  // The platform keeps its entry in the snapshot with the state "off"; if the entry were removed,
  // `at` would throw.
  EXPECT_EQ(engine_->settings().snapshot().platform_states.at("twitch").state, "off");

  // The order is part of the check: a links frame sent before the status would fail here.
  auto status = run(live.recv());
  ASSERT_TRUE(status);
  const auto status_frame = json::parse_value(**status).value();
  EXPECT_EQ(status_frame["type"], "status");
  EXPECT_EQ(status_frame["data"]["connectors"]["twitch"]["state"], "off");
  auto links = run(live.recv());
  ASSERT_TRUE(links);
  EXPECT_EQ(json::parse_value(**links).value()["type"], "links");

  EXPECT_TRUE(run(disconnect_account(engine_, core::Platform::Facebook))) << "never connected is forgotten already";
}

}  // namespace
}  // namespace corvalith::engine
