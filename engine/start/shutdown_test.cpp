#include "engine/start/shutdown.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/json/json.hpp"
#include "base/whole_file.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/studio/library.hpp"
#include "studio/settings/auto_config_journal.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine {
namespace {

using ShutdownTest = testing::EngineTest;

// Settings applied and never kept, left by a rollback that failed while the
// program ran: the quit writes the previous ones into the profile's file.
TEST_F(ShutdownTest, PutsUnkeptEncoderSettingsBackIntoTheProfileFile) {
  const auto journal = dir_.path() / studio::kAutoConfigPendingFile;
  const studio::PendingApply pending{
      studio::kPendingApplyVersion, {"hardware", "h264_nvenc", {}, std::nullopt, 30, 6000},
      studio::AutoConfigMode::Stream, "x264 (veryfast)", 1};
  std::ofstream(journal) << studio::pending_apply_to_json(pending);

  engine_shutdown(*engine_);

  const auto profile =
      store::studio_file_path(dir_.path(), store::LibraryKind::Profiles, store::default_library().profiles.current);
  auto bytes = base::read_whole_file(profile, 1 << 20);
  ASSERT_TRUE(bytes);
  auto settings = json::from_text<studio::StudioSettings>(*bytes);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->fps, 30U);
  EXPECT_EQ(settings->video_encoder, "h264_nvenc");
  EXPECT_FALSE(std::filesystem::exists(journal));
}

}  // namespace
}  // namespace corvalith::engine
