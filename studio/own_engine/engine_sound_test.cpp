// The level meters start the engine when they must, but not again within 5 seconds
// of a failed start; a started engine is the one the host's meter reads reach; the
// monitoring choice outlives an engine that can't start.
#include <gtest/gtest.h>

#include <chrono>

#include "studio/kinds/level_meters.hpp"
#include "studio/own_engine/engine_sound.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::stage_of;

constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":0,"items":[]}}]})";
// An odd width: the engine refuses to start with it.
constexpr Canvas kRefused{63, 36, 30};
constexpr Canvas kSmall{64, 36, 30};

bool engine_runs(Stage& stage) {
  auto cell = stage.engine.read();
  return cell && static_cast<bool>(**cell);
}

TEST(EngineSound, MetersWithoutNamesNeverStartTheEngine) {
  auto stage = stage_of(kCollection, kSmall);
  EXPECT_TRUE(source_levels(*stage, {}, false).empty());
  EXPECT_FALSE(engine_runs(*stage));
}

TEST(EngineSound, MetersStartTheEngineButWaitFiveSecondsAfterAFailedStart) {
  auto stage = stage_of(kCollection, kRefused);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(source_levels(*stage, {"Mic"}, false, t0).empty());
  EXPECT_FALSE(engine_runs(*stage));

  stage->canvas = kSmall;  // a start would work now, but the meters keep quiet
  EXPECT_TRUE(source_levels(*stage, {"Mic"}, false, t0 + std::chrono::milliseconds(4999)).empty());
  EXPECT_FALSE(engine_runs(*stage));

  const auto levels = source_levels(*stage, {"Mic"}, false, t0 + kMeterStartRetry);
  EXPECT_TRUE(engine_runs(*stage));
  EXPECT_FALSE(stage->meter_retry_at.has_value());
  EXPECT_FALSE(levels.contains("Mic")) << "a source the engine doesn't have is left out";
}

TEST(EngineSound, TheHostsMeterReadsFollowTheStartedEngine) {
  {
    auto stage = stage_of(kCollection, kSmall);
    (void)source_levels(*stage, {"Mic"}, false);
    ASSERT_TRUE(engine_runs(*stage));
    EXPECT_TRUE(read_meter_levels({"Mic"}, false, false).has_value());
  }
  EXPECT_FALSE(read_meter_levels({"Mic"}, false, false).has_value()) << "the handle never keeps an engine alive";
}

TEST(EngineSound, OnlyAnEmptyTextAndDefaultMeanTheSystemsSpeakers) {
  EXPECT_EQ(monitoring_choice(""), std::nullopt);
  EXPECT_EQ(monitoring_choice("default"), std::nullopt);
  EXPECT_EQ(monitoring_choice("Default"), std::optional<std::string>("Default"));
  EXPECT_EQ(monitoring_choice("alsa_output.usb"), std::optional<std::string>("alsa_output.usb"));
}

TEST(EngineSound, TheMonitoringChoiceStaysWhenTheEngineCantStart) {
  auto stage = stage_of(kCollection, kRefused);
  EXPECT_FALSE(set_monitoring(*stage, "alsa_output.usb").has_value());
  EXPECT_EQ(stage->services.engine.monitoring_device, std::optional<std::string>("alsa_output.usb"));
}

}  // namespace
}  // namespace corvalith::studio
