/*
 * Checks that the health report takes its settings from the profile's file while the state holds
 * none, and from the state once it does. The cases fill a StudioState by hand over a temporary
 * folder, and neither starts the engine, so the statistics must be null in both.
 */
#include "studio/host/reads/health_snapshot.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "store/testing/temp_folder.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

TEST(HealthSnapshot, BeforeAnyStudioOpenedTheSettingsComeFromTheProfileFile) {
  store::testing::TempFolder data;
  StudioState state;
  state.profile_path = data.path() / "profile.json";
  // The stream is a temporary, so it is closed and the JSON is on disk before the snapshot reads
  // it.
  std::ofstream(*state.profile_path) << R"({"width":1280,"height":720,"fps":60,"sample_rate":44100})";
  const auto health = health_snapshot(state, data.path());
  EXPECT_EQ(health["studio_running"], false);
  EXPECT_TRUE(health["stats"].is_null());
  EXPECT_EQ(health["renderer"], "");
  EXPECT_EQ(health["canvas"], "1280x720");
  EXPECT_EQ(health["fps"], 60);
  EXPECT_EQ(health["sample_rate"], 44100);
  EXPECT_TRUE(health["monitoring"].is_null());
  EXPECT_FALSE(state.settings) << "read, not kept";
  ASSERT_TRUE(health["encoders"].is_array());
  ASSERT_FALSE(health["encoders"].empty());
  for (const auto& e : health["encoders"]) {
    // One comparison covers both directions: obs_x264 must say false, and an encoder with any
    // other id must say true.
    EXPECT_EQ(e["hardware"], e["id"] != "obs_x264") << testing::text_of(e);
  }
  EXPECT_TRUE(health["video_encoder"].is_string());
}

TEST(HealthSnapshot, AnOpenStudioAnswersWithTheSettingsItHolds) {
  store::testing::TempFolder data;
  StudioState state;
  state.stage = testing::stage_of(R"({"sources":[{"id":"scene","name":"Main","settings":{"items":[]}}]})");
  state.engine_label = "Studio";
  state.settings = studio_settings_default();
  state.settings->monitoring = std::pair<std::string, std::string>{"Desk speakers", "alsa_output.desk"};
  const auto health = health_snapshot(state, data.path());
  EXPECT_EQ(health["studio_running"], true);
  EXPECT_EQ(health["renderer"], "Studio");
  EXPECT_EQ(health["monitoring"], "Desk speakers");
  EXPECT_EQ(health["canvas"], "1920x1080");
  EXPECT_TRUE(health["stats"].is_null()) << "no engine runs yet";
}

}  // namespace
}  // namespace corvalith::studio
