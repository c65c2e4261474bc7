/*
 * Checks the two failures that `search_platform_categories` makes itself: a platform without a
 * connector and one that outlasts its limit. Kick is asked while nothing is installed, Twitch
 * through a connector that only sleeps.
 */
#include "engine/streaminfo/category_search.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "base/async/runtime.hpp"
#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

// A platform that never answers a search.
class SilentTwitch final : public connector::testing::IdleConnector {
 public:
  SilentTwitch() : IdleConnector(core::Platform::Twitch) {}
  connector::Op<std::vector<connector::CategoryMatch>> search_categories(std::string) override {
    // The hour far outlasts the 50 ms limit the test passes in, so the test succeeds only if the
    // wait is cut short; reaching the empty list would count as an answer.
    co_await async::sleep_for(std::chrono::hours(1));
    co_return std::vector<connector::CategoryMatch>{};
  }
};

class CategorySearchTest : public testing::EngineTest {};

TEST_F(CategorySearchTest, ASearchPastItsLimitIsAnUnreachablePlatform) {
  auto away = run(search_platform_categories(*engine_, core::Platform::Kick, "chat"));
  ASSERT_FALSE(away);
  EXPECT_EQ(core::connector_error_text(away.error()), "Kick isn't connected");

  engine_->connectors().install(std::make_shared<SilentTwitch>(), std::nullopt);
  auto slow = run(search_platform_categories(*engine_, core::Platform::Twitch, "chat", std::chrono::milliseconds(50)));
  ASSERT_FALSE(slow);
  EXPECT_TRUE(std::holds_alternative<core::ConnectorError::Unreachable>(slow.error()));
  EXPECT_EQ(core::connector_error_text(slow.error()), "couldn't reach Twitch: it took too long to answer");
}

}  // namespace
}  // namespace corvalith::engine
