/*
 * Checks the budget arithmetic with a table of plain values, and the platform cap against a real
 * engine with go-live destinations set. The table needs no engine, as the budget depends on its
 * arguments alone. The cap cases need the fixture, which installs the Twitch and Kick connectors
 * before a test body runs.
 */
#include "engine/tasks/auto_config_upload_budget.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

// Builds a check with the given speed and one row per destination. Only the number of rows matters
// to the budget, so every row can name the same platform.
studio::AutoConfigUploadCheck measured(std::uint32_t kbps, std::size_t destinations) {
  studio::AutoConfigUploadCheck c;
  c.measured_by = "twitch";
  c.verdict.upload_kbps = kbps;
  for (std::size_t i = 0; i < destinations; ++i) c.rows.push_back({"d" + std::to_string(i), "Twitch"});
  return c;
}

// The vertical size is left at its defaults. The expected figures rest on those being 1080×1920,
// the same number of pixels as a 1920×1080 canvas, so changing the defaults changes the results
// below.
studio::StreamOutputInfo vertical() {
  studio::StreamOutputInfo info;
  info.vertical_encodes = 1;
  info.vertical_on = true;
  return info;
}

TEST(BenchUploadBudget, SplitsTheSpareUploadBetweenStreams) {
  struct Case {
    const char* name;
    std::optional<studio::AutoConfigUploadCheck> check;
    std::optional<studio::StreamOutputInfo> info;
    std::uint32_t width, height;
    studio::UploadBudget want;
  };
  // Each wanted budget reads upload, destinations, bitrate per stream. The first two cases want an
  // untouched budget, since neither a missing check nor a measured 0 may lead to a bitrate.
  const Case cases[] = {
      {"not measured", std::nullopt, vertical(), 1920, 1080, {}},
      {"measured nothing", measured(0, 1), std::nullopt, 1920, 1080, {}},
      {"one destination keeps a quarter spare", measured(10000, 1), std::nullopt, 1920, 1080, {10000, 1, 7500}},
      {"no destination rows counts as one", measured(10000, 0), std::nullopt, 1920, 1080, {10000, 1, 7500}},
      {"two destinations", measured(10000, 2), std::nullopt, 1920, 1080, {10000, 2, 3750}},
      {"vertical stream of the same pixels", measured(10000, 1), vertical(), 1920, 1080, {10000, 1, 3750}},
      // 1080×1920 is 2.25 times a 720p canvas: 7500 / 3.25 = 2307, stepped down to 2250.
      {"vertical stream larger than the canvas", measured(10000, 1), vertical(), 1280, 720, {10000, 1, 2250}},
      {"vertical output off", measured(10000, 1), studio::StreamOutputInfo{}, 1920, 1080, {10000, 1, 7500}},
      {"a slow line still gets the least bitrate", measured(600, 1), std::nullopt, 1920, 1080, {600, 1, 500}},
      {"a fast line stops at the highest", measured(200000, 1), std::nullopt, 1920, 1080, {200000, 1, 60000}},
  };
  for (const auto& c : cases) {
    // The frame rate is the same for canvas and vertical stream, so it cancels out of their ratio
    // and one value serves all cases.
    EXPECT_EQ(bench_upload_budget(c.check, c.info, c.width, c.height, 60), c.want) << c.name;
  }
}

class BenchPlatformCap : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (auto p : {core::Platform::Twitch, core::Platform::Kick}) {
      engine_->connectors().install(std::make_shared<connector::testing::IdleConnector>(p), std::nullopt);
    }
  }
};

// With both on, Twitch's 6000 is below Kick's 8000 and wins. Marking Twitch as enhanced takes its
// cap out of the comparison, which leaves Kick's. Ignored limits, or a YouTube destination alone,
// give no cap.
TEST_F(BenchPlatformCap, TheStrictestOfTheTwitchAndKickDestinationsThatAreOn) {
  auto platform = [](std::string id, golive::DestinationKind kind, bool enhanced = false) {
    return golive::DestinationConfig{.id = std::move(id), .kind = kind, .enabled = true, .enhanced = enhanced};
  };
  const struct {
    std::vector<golive::DestinationConfig> destinations;
    bool ignore_limits;
    std::optional<studio::PlatformBitrateCap> cap;
  } cases[] = {
      {{platform("kick", golive::DestinationKind::Kick), platform("twitch", golive::DestinationKind::Twitch)}, false,
       studio::PlatformBitrateCap{"Twitch", 6000}},
      {{platform("kick", golive::DestinationKind::Kick), platform("twitch", golive::DestinationKind::Twitch, true)},
       false, studio::PlatformBitrateCap{"Kick", 8000}},
      {{platform("twitch", golive::DestinationKind::Twitch)}, true, std::nullopt},
      {{platform("youtube", golive::DestinationKind::Youtube)}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    golive::GoLiveConfig config;
    config.destinations = c.destinations;
    config.advanced.ignore_service_limits = c.ignore_limits;
    // Each case replaces the whole go-live configuration on the one engine, so nothing carries
    // over from the case before.
    set_golive_config(engine_->golive(), config);
    EXPECT_EQ(bench_platform_cap(*engine_), c.cap) << c.destinations.size() << c.ignore_limits;
  }
}

}  // namespace
}  // namespace corvalith::engine
