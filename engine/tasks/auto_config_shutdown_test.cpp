/*
 * Checks the quit step from both sources of the earlier settings: a record filled by a real apply
 * and a journal left on disk. The host starts with hardware at 30 fps and the applied
 * configuration is software at 60, so the frame rate alone shows whether a rollback took place.
 * The last test calls the profile restore directly to see which document the snapshot is merged
 * into.
 */
#include "engine/tasks/auto_config_shutdown.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/json/json.hpp"
#include "base/whole_file.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/outputs/profile_output_restore.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/auto_config_apply.hpp"
#include "engine/testing/settings_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/durable/durable.hpp"
#include "store/studio/library.hpp"

namespace corvalith::engine {
namespace {

using studio::AutoConfigState;

void write(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be read or parsed is recorded as a failure, and the defaults come back so that
// the test can go on. The read is capped at 1 << 20 bytes.
studio::StudioSettings read_settings(const std::filesystem::path& path) {
  auto bytes = base::read_whole_file(path, 1 << 20);
  EXPECT_TRUE(bytes) << path;
  auto s = json::from_text<studio::StudioSettings>(bytes.value_or("{}"));
  EXPECT_TRUE(s);
  return s.value_or(studio::studio_settings_default());
}

// The same values SetUp gives the host, so tests that start from a journal expect the same result
// as those that start from an apply.
studio::OutputSnapshot hardware30() { return {"hardware", "h264_nvenc", {}, std::nullopt, 30, 6000}; }

class AutoConfigShutdown : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host_->held.fps = 30;
    host_->held.video_kbps = 6000;
    host_->held.encoder = "hardware";
    host_->held.video_encoder = "h264_nvenc";
    host_->held.encoder_settings.clear();
    // With an hour to confirm, the window can't run out during a test and roll the settings back
    // before the quit does.
    engine_->studio().auto_config().update(
        [](AutoConfigRecord& r) { r.tuning.confirm_window = std::chrono::hours(1); });
  }
  std::filesystem::path journal() const { return dir_.path() / studio::kAutoConfigPendingFile; }
  std::filesystem::path profile() const {
    return store::studio_file_path(dir_.path(), store::LibraryKind::Profiles,
                                   store::default_library().profiles.current);
  }
  // The profile file as the Studio saved it after the apply: software at 60 fps.
  void write_applied_profile() {
    auto s = host_->held;
    s.encoder = "software";
    s.video_encoder.reset();
    s.fps = 60;
    s.keyframe_s = 4;  // not an encoder setting: it stays
    write(profile(), json::to_pretty_text(s));
  }
  // Goes through the real apply, which fills the record and writes the journal, so a host must be
  // set first. A failed ASSERT here leaves only this helper; the calling test carries on.
  void apply_software60() {
    AutoConfigApplyRequest r;
    r.encoder = "software";
    r.fps = 60;
    r.encoder_settings = std::map<std::string, json::Value>{{"preset", json::Value("veryfast")}};
    ASSERT_TRUE(run(apply_auto_config(engine_, r)));
  }
  std::shared_ptr<testing::SettingsHost> host_ = std::make_shared<testing::SettingsHost>();
};

TEST_F(AutoConfigShutdown, QuitBeforeKeepPutsThePreviousSettingsBackInTheStudioAndTheFile) {
  set_studio_host(*engine_, host_);
  apply_software60();
  ASSERT_TRUE(std::filesystem::exists(journal()));
  ASSERT_EQ(host_->held.fps, 60U);
  // Written after the apply, so the file on disk holds 60 fps until the quit step puts 30 back.
  write_applied_profile();
  // Read after the apply, so the +1 at the end counts the quit's rollback alone.
  const auto generation = engine_->studio().auto_config().read([](const AutoConfigRecord& r) { return r.generation; });

  finish_auto_config_at_shutdown(*engine_);

  EXPECT_EQ(host_->held.fps, 30U);
  EXPECT_EQ(host_->held.encoder, "hardware");
  EXPECT_EQ(host_->held.video_encoder, "h264_nvenc");
  const auto file = read_settings(profile());
  EXPECT_EQ(file.fps, 30U);
  EXPECT_EQ(file.encoder, "hardware");
  EXPECT_EQ(file.video_encoder, "h264_nvenc");
  // The snapshot's empty map replaces the encoder settings as a whole, so the "veryfast" preset
  // from the apply must not linger.
  EXPECT_TRUE(file.encoder_settings.empty());
  EXPECT_EQ(file.keyframe_s, 4U) << "only the encoder settings go back";
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_FALSE(std::filesystem::exists(store::bak_path(journal())));
  const auto view = auto_config_view(*engine_);
  EXPECT_EQ(view.state, AutoConfigState::RolledBack);
  EXPECT_EQ(view.rollback_reason, "Restored your previous settings when Corvalith closed before Keep.");
  // A quit before Keep is reported with the same trigger as a window that ran out; the reason text
  // tells the two apart.
  EXPECT_EQ(view.rollback_trigger, studio::RollbackTrigger::Timeout);
  EXPECT_EQ(engine_->studio().auto_config().read([](const AutoConfigRecord& r) { return r.generation; }),
            generation + 1);
}

// A confirmed configuration yields no snapshot from the record, and the quit then looks for a
// journal. That 60 fps stays therefore also shows that keeping left no readable journal behind.
TEST_F(AutoConfigShutdown, KeptSettingsStay) {
  set_studio_host(*engine_, host_);
  apply_software60();
  ASSERT_TRUE(run(keep_auto_config(engine_)));
  write_applied_profile();
  // Counted after the keep, so an equal count at the end means the quit sent the Studio nothing.
  const int applies = host_->applied;

  finish_auto_config_at_shutdown(*engine_);

  EXPECT_EQ(host_->applied, applies);
  EXPECT_EQ(read_settings(profile()).fps, 60U);
  EXPECT_EQ(auto_config_view(*engine_).state, AutoConfigState::Applied);
}

// No host is set and the record is idle, so the journal is the only source and the profile file
// the only target. The state stays Idle because there was no configuration in the record to roll
// back.
TEST_F(AutoConfigShutdown, AJournalLeftBehindSuppliesTheSettingsWithoutAStudio) {
  const studio::PendingApply pending{studio::kPendingApplyVersion, hardware30(), studio::AutoConfigMode::Stream,
                                     "x264 (veryfast)", 1};
  write(journal(), studio::pending_apply_to_json(pending));
  write_applied_profile();

  finish_auto_config_at_shutdown(*engine_);

  const auto file = read_settings(profile());
  EXPECT_EQ(file.fps, 30U);
  EXPECT_EQ(file.encoder, "hardware");
  EXPECT_EQ(file.keyframe_s, 4U);
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(auto_config_view(*engine_).state, AutoConfigState::Idle);
}

TEST_F(AutoConfigShutdown, AFileThatCantBeWrittenKeepsTheJournal) {
  const studio::PendingApply pending{studio::kPendingApplyVersion, hardware30(), studio::AutoConfigMode::Stream,
                                     "x264 (veryfast)", 1};
  write(journal(), studio::pending_apply_to_json(pending));
  // A folder where the profile's file belongs: nothing can be renamed over it.
  std::filesystem::create_directories(profile() / "in-the-way");

  finish_auto_config_at_shutdown(*engine_);

  // The folder in the way is still there, so the write did fail and the journal was kept for that
  // reason.
  EXPECT_TRUE(std::filesystem::is_directory(profile()));
  EXPECT_TRUE(std::filesystem::exists(journal())) << "the next start tries again";
}

// The keyframe interval isn't part of the snapshot, so it marks the base document: 5 means the
// prepared one, the default value means a fresh one.
TEST_F(AutoConfigShutdown, TheProfileFileFromItsBackupOrTheDefaults) {
  auto from_bak = studio::studio_settings_default();
  from_bak.keyframe_s = 5;
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::optional<std::string> bak;
    studio::OutputSnapshot snapshot;
    std::uint32_t keyframe_s;  // which document the snapshot landed in
  };
  auto broken = hardware30();
  // A bitrate of 70000 is past the limits. Merged into the intact file it is not accepted, and the
  // result is the defaults with the snapshot on top, still at 70000.
  broken.video_kbps = 70000;
  const Case cases[] = {
      {"no file, no backup", std::nullopt, std::nullopt, hardware30(), studio::studio_settings_default().keyframe_s},
      {"damaged file, backup intact", "{not json", json::to_pretty_text(from_bak), hardware30(), 5},
      {"a snapshot past the limits lands in the defaults", json::to_pretty_text(from_bak), std::nullopt, broken,
       studio::studio_settings_default().keyframe_s},
  };
  for (const auto& c : cases) {
    // Clears the profile and its backup together, so that a case without a backup doesn't find the
    // one from the case before.
    std::filesystem::remove_all(dir_.path() / "studio");
    if (c.file) write(profile(), *c.file);
    if (c.bak) write(store::bak_path(profile()), *c.bak);
    auto written = restore_profile_output_settings(dir_.path(), c.snapshot);
    ASSERT_TRUE(written) << c.name;
    EXPECT_EQ(written->fps, 30U) << c.name;
    EXPECT_EQ(written->video_kbps, c.snapshot.video_kbps) << c.name;
    EXPECT_EQ(written->keyframe_s, c.keyframe_s) << c.name;
    // What the call returns must equal what a later start would read from disk.
    EXPECT_EQ(read_settings(profile()), *written) << c.name;
  }
}

}  // namespace
}  // namespace corvalith::engine
