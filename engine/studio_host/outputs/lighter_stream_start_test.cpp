// The Studio's lighter stream started or stopped by what the destinations
// want: a light RTMP destination of the main picture starts it without asking
// the budget, one moved to it for a slow route only while the budget isn't
// over (and goes back to the full stream otherwise); a Studio that doesn't
// stream cleanly, or nothing that wants it, stops it.
#include "engine/studio_host/outputs/lighter_stream_start.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/encode_group_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationConfig;

DestinationConfig kick(std::string id, bool light, std::optional<std::string> url = std::nullopt) {
  return {.id = std::move(id), .kind = golive::DestinationKind::Kick, .url = std::move(url), .enabled = true,
          .light = light};
}

class LighterStreamStart : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
    engine_->golive().ingest_address.set("rtmp://127.0.0.1:1935/live");
    ASSERT_TRUE(engine_->secrets().set(kIngestKeyEntry, "sk"));
    host_->main_running = true;
  }
  std::optional<std::string> start(std::vector<DestinationConfig> destinations) {
    golive::GoLiveConfig config;
    config.destinations = std::move(destinations);
    return run(start_lighter_stream(*engine_, config));
  }
  void move_to_lighter_route(const std::string& id) {
    engine_->golive().route_tracker.update(
        [&](golive::RouteWatch& t) { t.on_lighter[id] = {std::chrono::steady_clock::now(), std::chrono::seconds(60)}; });
  }
  bool on_lighter_route(const std::string& id) {
    return engine_->golive().route_tracker.read([&](const golive::RouteWatch& t) { return golive::route_on_lighter(t, id); });
  }

  std::shared_ptr<testing::EncodeGroupHost> host_ = std::make_shared<testing::EncodeGroupHost>();
};

TEST_F(LighterStreamStart, ALightDestinationStartsItUnderItsOwnKeyWithoutABudgetCheck) {
  host_->budget = json::Value{{"level", "over"}};
  EXPECT_EQ(start({kick("k", true)}), std::nullopt);
  EXPECT_EQ(host_->light_starts(),
            (std::vector<std::pair<std::string, std::string>>{{"rtmp://127.0.0.1:1935/live", "skl"}}));
  EXPECT_EQ(host_->budget_asks(), 0);

  // Sent by the Studio over SRT, it doesn't count: nothing wants the stream.
  EXPECT_EQ(start({kick("k", true, "srt://127.0.0.1:9000")}), std::nullopt);
  EXPECT_EQ(host_->light_starts().size(), 1U);
  EXPECT_EQ(host_->light_stops(), 1);
}

TEST_F(LighterStreamStart, ASlowRouteTakesItOnlyWhileTheBudgetAllows) {
  move_to_lighter_route("k");
  EXPECT_EQ(start({kick("k", false)}), std::nullopt);
  EXPECT_EQ(host_->light_starts().size(), 1U);
  EXPECT_EQ(host_->budget_asks(), 1);

  host_->budget = json::Value{{"level", "over"}};
  EXPECT_EQ(start({kick("k", false)}), std::nullopt);
  EXPECT_EQ(host_->light_starts().size(), 1U) << "over the budget: stopped, not started";
  EXPECT_EQ(host_->light_stops(), 1);
  EXPECT_FALSE(on_lighter_route("k")) << "the destination goes back to the full stream";
}

TEST_F(LighterStreamStart, AFailedStartIsTheNoteAndAStudioNotStreamingStopsIt) {
  move_to_lighter_route("slow");
  host_->light_stream_answer = std::unexpected(std::string("Corvalith's own engine couldn't start: no encoder"));
  EXPECT_EQ(start({kick("slow", false)}), std::string(kLighterDidntStart));
  EXPECT_FALSE(on_lighter_route("slow"));

  host_->main_running = false;
  EXPECT_EQ(start({kick("k", true)}), std::nullopt);
  EXPECT_EQ(host_->light_stops(), 1);
  EXPECT_EQ(host_->light_starts().size(), 1U);
}

}  // namespace
}  // namespace corvalith::engine
