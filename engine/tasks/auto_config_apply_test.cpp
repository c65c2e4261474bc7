/*
 * Drives apply, Keep, undo, the watch and the restore after a crash against a fake Studio host
 * with fixed starting settings. Three things are compared after each step: what the host holds and
 * how often it was applied to, whether the journal file exists, and which state the record shows.
 * Together they pin down the order in which the code touches disk, Studio and record.
 */
#include "engine/tasks/auto_config_apply.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/async/join_all.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/whole_file.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/auto_config_rollback.hpp"
#include "engine/tasks/studio_settings_apply.hpp"
#include "engine/testing/settings_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "studio/settings/auto_config_journal.hpp"

namespace corvalith::engine {
namespace {

using studio::AutoConfigState;
using studio::RollbackTrigger;

class AutoConfigApply : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The baseline the rollback tests expect to return to: 30 fps, 6000 kbps and a named hardware
    // encoder.
    host_->held.fps = 30;
    host_->held.video_kbps = 6000;
    host_->held.encoder = "hardware";
    host_->held.video_encoder = "h264_nvenc";
    set_studio_host(*engine_, host_);
    // A long confirm window keeps the watch task from acting during a test.
    tune([](AutoConfigTuning& t) { t.confirm_window = std::chrono::hours(1); });
  }
  template <class F>
  void tune(F f) {
    // Has to run before an apply, which computes its confirm deadline from the tuning at that
    // moment.
    engine_->studio().auto_config().update([&](AutoConfigRecord& r) { f(r.tuning); });
  }
  std::filesystem::path journal() const { return dir_.path() / "auto-config-pending.json"; }
  // Leaves video_encoder absent on purpose, so the switch to software has to clear the host's
  // "h264_nvenc" by itself.
  AutoConfigApplyRequest software60() {
    AutoConfigApplyRequest r;
    r.encoder = "software";
    r.fps = 60;
    r.encoder_settings = std::map<std::string, json::Value>{{"preset", json::Value("veryfast")}};
    return r;
  }
  // Shared with the engine's slot, so the tests can change and inspect the very host the engine
  // uses.
  std::shared_ptr<testing::SettingsHost> host_ = std::make_shared<testing::SettingsHost>();
};

// Starts each case on an engine without a benchmark result, so nothing but the request can supply
// settings.
TEST_F(AutoConfigApply, RequestChecksInOrder) {
  struct Case {
    void (*change)(AutoConfigApplyRequest&);
    std::string_view error;
  };
  // The label alone passes the member checks and fails only later, for want of anything to apply.
  const Case cases[] = {
      {[](AutoConfigApplyRequest& r) { r.label = "only a label"; }, "Run the benchmark or provide settings to apply."},
      {[](AutoConfigApplyRequest& r) { r.fps = 59; }, "fps: 24, 25, 30, 48, 50, 60 or 120."},
      {[](AutoConfigApplyRequest& r) { r.video_kbps = 499; }, "video_kbps: 500 to 60000."},
      {[](AutoConfigApplyRequest& r) {
         // The width is fine and the height is within range; 721 is refused for being odd.
         r.fps = 60;
         r.scale = json::parse_value("[1280, 721]").value();
       },
       "scale: even sizes from 128x72 to 7680x4320."},
      {[](AutoConfigApplyRequest& r) { r.encoder = "Software"; }, "encoder: hardware or software."},
      {[](AutoConfigApplyRequest& r) {
         r.fps = 60;
         r.label = "   ";
       },
       "label: 1 to 100 characters without control characters."},
  };
  for (const auto& c : cases) {
    AutoConfigApplyRequest r;
    c.change(r);
    auto out = run(apply_auto_config(engine_, r));
    ASSERT_FALSE(out) << c.error;
    EXPECT_EQ(to_text(out.error()), c.error);
  }
  // No refusal may come after the journal is written or the Studio is touched.
  EXPECT_EQ(host_->applied, 0);
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

TEST_F(AutoConfigApply, JournalBeforeTheApplyRemovedOnKeep) {
  auto req = software60();
  req.label = "  Smooth 60  ";
  auto view = run(apply_auto_config(engine_, req));
  ASSERT_TRUE(view) << to_text(view.error());
  EXPECT_EQ(view->state, AutoConfigState::Applied);
  // One hour is 3600 s. The full window shows because the view is computed at the same instant as
  // the deadline.
  EXPECT_EQ(view->confirm_remaining_s, 3600U);
  EXPECT_EQ(view->watch_remaining_s, 60U);
  ASSERT_TRUE(view->applied);
  // The spaces around the requested label are gone.
  EXPECT_EQ(view->applied->label, "Smooth 60");
  EXPECT_EQ(host_->held.fps, 60U);
  EXPECT_FALSE(host_->held.video_encoder) << "software without a video_encoder member clears it";

  auto text = base::read_whole_file(journal());
  ASSERT_TRUE(text);
  auto written = studio::parse_pending_apply(*text);
  ASSERT_TRUE(written);
  // The journal holds the settings from before the apply, although the host is at 60 by now.
  EXPECT_EQ(written->snapshot.fps, 30U);
  EXPECT_EQ(written->snapshot.video_encoder, "h264_nvenc");
  EXPECT_EQ(written->applied_label, "Smooth 60");

  auto kept = run(keep_auto_config(engine_));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->confirmed);
  EXPECT_EQ(kept->confirm_remaining_s, 0U);
  EXPECT_FALSE(std::filesystem::exists(journal()));
  // A second Keep finds the state pending, since the first only marks it confirmed while the watch
  // still has time left.
  auto again = run(keep_auto_config(engine_));
  ASSERT_TRUE(again) << "still applied until the watch ends";
}

TEST_F(AutoConfigApply, UndoPutsBackWhatCameBeforeTheFirstOfTwoApplies) {
  ASSERT_TRUE(run(apply_auto_config(engine_, software60())));
  AutoConfigApplyRequest second;
  // Has no fps of its own, so the host's 60 stays and only the bitrate changes.
  second.video_kbps = 9000;
  ASSERT_TRUE(run(apply_auto_config(engine_, second)));
  EXPECT_EQ(host_->held.video_kbps, 9000U);
  host_->held.width = 1280;  // changed meanwhile: stays

  auto undone = run(undo_auto_config(engine_));
  ASSERT_TRUE(undone) << to_text(undone.error());
  EXPECT_EQ(undone->state, AutoConfigState::RolledBack);
  EXPECT_EQ(undone->rollback_trigger, RollbackTrigger::UserUndo);
  EXPECT_EQ(undone->rollback_reason, "Restored your previous settings.");
  // 30 and not 60: the second apply carried on the settings from before the first.
  EXPECT_EQ(host_->held.fps, 30U);
  EXPECT_EQ(host_->held.video_kbps, 6000U);
  EXPECT_EQ(host_->held.video_encoder, "h264_nvenc");
  EXPECT_EQ(host_->held.width, 1280U);
  EXPECT_FALSE(std::filesystem::exists(journal()));

  // The first undo replaced the pending state, so neither a further undo nor Keep has anything to
  // act on.
  auto twice = run(undo_auto_config(engine_));
  ASSERT_FALSE(twice);
  EXPECT_EQ(to_text(twice.error()), "There are no applied settings to undo.");
  EXPECT_EQ(to_text(run(keep_auto_config(engine_)).error()), "There are no newly applied settings waiting to be kept.");
}

TEST_F(AutoConfigApply, ARefusedFirstApplyLeavesNoJournal) {
  // The host refuses after the journal has been written, so the file's absence below shows that it
  // was removed again.
  host_->refusal = "The Studio is busy.";
  ASSERT_FALSE(run(apply_auto_config(engine_, software60())));
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(auto_config_view(*engine_).state, AutoConfigState::Idle);
}

// The journal comes first: when it can't be written (a folder stands in its
// place), the Studio is not touched.
TEST_F(AutoConfigApply, AJournalThatCantBeWrittenAppliesNothing) {
  // The folder has something in it, so a file can't simply take its place.
  std::filesystem::create_directories(journal() / "taken");
  auto refused = run(apply_auto_config(engine_, software60()));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(
      to_text(refused.error())
          .starts_with("Your current encoder settings couldn't be saved first, so the new ones weren't applied: "))
      << to_text(refused.error());
  EXPECT_EQ(host_->applied, 0);
  EXPECT_EQ(host_->held.fps, 30U);
  EXPECT_EQ(auto_config_view(*engine_).state, AutoConfigState::Idle);
}

TEST_F(AutoConfigApply, NoKeepInTimeRollsBack) {
  // The deadline then equals the moment of applying, so any tick is late enough.
  tune([](AutoConfigTuning& t) { t.confirm_window = std::chrono::nanoseconds(0); });
  auto applied = run(apply_auto_config(engine_, software60()));
  ASSERT_TRUE(applied);
  // The watch's first tick comes at once and finds the window closed.
  const auto generation = engine_->studio().auto_config().update([](AutoConfigRecord& r) { return r.generation; });
  // The apply has started a watch of its own; this one runs with the same generation so that the
  // test can wait for it.
  run(watch_applied_auto_config(engine_, generation, std::chrono::milliseconds(1)));
  const auto view = auto_config_view(*engine_);
  EXPECT_EQ(view.state, AutoConfigState::RolledBack);
  EXPECT_EQ(view.rollback_trigger, RollbackTrigger::Timeout);
  EXPECT_EQ(view.rollback_reason, "Automatically rolled back after 30 s with no Keep confirmation.");
  // The settings really went back into the host, not just the record.
  EXPECT_EQ(host_->held.fps, 30U);
}

// Plays a restart: the journal is on disk and the record is idle. The first save has to trigger
// the restore, and a later one must not.
TEST_F(AutoConfigApply, AJournalLeftByACrashIsPutBackOnce) {
  studio::PendingApply left;
  left.snapshot = {"software", std::nullopt, {{"preset", json::Value("faster")}}, std::nullopt, 24, 4000};
  left.applied_label = "x264 (ultrafast)";
  std::ofstream(journal()) << studio::pending_apply_to_json(left);
  // Reads the journal at start-up but leaves the Studio alone; the settings go back with the first
  // save.
  restore_unconfirmed_auto_config(*engine_);
  auto mine = studio::studio_settings_default();
  mine.fps = 50;
  ASSERT_TRUE(run(apply_studio_settings(*engine_, mine)));
  EXPECT_EQ(host_->applied, 2) << "the journal's settings first, then the save";
  EXPECT_FALSE(std::filesystem::exists(journal()));
  // The user's 50 comes after the journal's 24, so it is the one that stays.
  EXPECT_EQ(host_->held.fps, 50U);

  std::ofstream(journal()) << studio::pending_apply_to_json(left);  // not read again
  ASSERT_TRUE(run(apply_studio_settings(*engine_, mine)));
  // One more than before: only the save itself, although a journal file is there again.
  EXPECT_EQ(host_->applied, 3);
}

TEST_F(AutoConfigApply, ASaveMadeWhileALeftJournalIsPutBackComesAfterIt) {
  studio::PendingApply left;
  left.snapshot = {"software", std::nullopt, {{"preset", json::Value("faster")}}, std::nullopt, 24, 4000};
  left.applied_label = "x264 (ultrafast)";
  std::ofstream(journal()) << studio::pending_apply_to_json(left);
  restore_unconfirmed_auto_config(*engine_);
  // Stretches the restore's read to 300 ms, so a save begun after 20 ms falls in the middle of it.
  host_->slow_read = std::chrono::milliseconds(300);
  auto mine = studio::studio_settings_default();
  mine.fps = 50;
  // Wrapped to return a bool, so both tasks have one type and fit in the same vector.
  auto restore = [](EngineRef engine) -> async::Task<bool> {
    co_await apply_pending_auto_config_rollback(engine);
    co_return true;
  };
  // Started while the restore still reads what the Studio has.
  auto save = [](Engine& engine, studio::StudioSettings s) -> async::Task<bool> {
    co_await async::sleep_for(std::chrono::milliseconds(20));
    auto saving = apply_studio_settings(engine, std::move(s));
    co_return (co_await std::move(saving)).has_value();
  };
  std::vector<async::Task<bool>> both;
  both.push_back(restore(engine_));
  both.push_back(save(*engine_, mine));
  const auto done = run(async::join_all(std::move(both)));
  EXPECT_TRUE(done[1]);
  // Both went through, one after the other. The frame rate below tells the order: had the restore
  // come last, it would be 24.
  EXPECT_EQ(host_->applied, 2);
  EXPECT_EQ(host_->held.fps, 50U) << "the user's save is not undone by the restore";
}

// Saves twice over a pending apply: a canvas change leaves it pending, a change of bitrate makes
// it obsolete.
TEST_F(AutoConfigApply, AUserSaveThatChangesTheEncoderDropsThePendingOne) {
  ASSERT_TRUE(run(apply_auto_config(engine_, software60())));
  auto same = host_->held;
  same.width = 1280;  // not an encoder setting
  ASSERT_TRUE(run(apply_studio_settings(*engine_, same)));
  EXPECT_EQ(auto_config_view(*engine_).state, AutoConfigState::Applied);
  auto other = host_->held;
  other.video_kbps = 7000;
  ASSERT_TRUE(run(apply_studio_settings(*engine_, other)));
  // Idle and not rolled back: the earlier settings must not return over what the user just chose.
  EXPECT_EQ(auto_config_view(*engine_).state, AutoConfigState::Idle);
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(host_->held.video_kbps, 7000U) << "the user's own settings stay";
}

// Only the record is rolled back at shutdown, so the journal has to stay for the next start to
// restore from.
TEST_F(AutoConfigApply, ClosingBeforeKeepLeavesTheJournalForTheNextStart) {
  ASSERT_TRUE(run(apply_auto_config(engine_, software60())));
  const bool rolled =
      engine_->studio().auto_config().update([](AutoConfigRecord& r) { return roll_back_at_shutdown(r); });
  EXPECT_TRUE(rolled);
  const auto view = auto_config_view(*engine_);
  EXPECT_EQ(view.state, AutoConfigState::RolledBack);
  EXPECT_EQ(view.rollback_reason, "Restored your previous settings when Corvalith closed before Keep.");
  ASSERT_TRUE(view.restored);
  // The summary names the settings from before the apply, 30 fps rather than the applied 60.
  EXPECT_EQ(view.restored->fps, 30U);
  EXPECT_TRUE(std::filesystem::exists(journal()));
  // Nothing is pending any more, so a second call reports that it did nothing.
  EXPECT_FALSE(engine_->studio().auto_config().update([](AutoConfigRecord& r) { return roll_back_at_shutdown(r); }));
}

// Walks through the label's sources by changing one setting at a time; an explicit label wins at
// the end.
TEST(AppliedSummary, LabelFromTheSettings) {
  auto s = studio::studio_settings_default();
  s.encoder = "software";
  s.video_encoder.reset();
  s.encoder_settings.clear();
  EXPECT_EQ(applied_summary_from_settings(s, std::nullopt).label, "x264");
  s.encoder_settings["preset"] = json::Value("veryfast");
  EXPECT_EQ(applied_summary_from_settings(s, std::nullopt).label, "x264 (veryfast)");
  s.encoder = "hardware";
  // The preset is still "veryfast" here, but it shows only in the software label.
  EXPECT_EQ(applied_summary_from_settings(s, std::nullopt).label, "Hardware encoder");
  s.video_encoder = "h264_qsv";
  EXPECT_EQ(applied_summary_from_settings(s, std::nullopt).label, "h264_qsv");
  EXPECT_EQ(applied_summary_from_settings(s, "Mine").label, "Mine");
}

}  // namespace
}  // namespace corvalith::engine
