#include "engine/tasks/auto_config_rollback.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "base/whole_file.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/next_notice.hpp"
#include "engine/bus/notice.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/tasks/studio_host_attach.hpp"
#include "engine/tasks/studio_library.hpp"
#include "engine/testing/settings_host.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"

namespace corvalith::engine {
namespace {

// Must stay equal to the target the rollback logs under, because the captures below use it to pick
// out the rollback's lines.
constexpr std::string_view kLogTarget = "corvalith_engine::studio::encoder_bench";

// Makes the parent folders first, as the profile file lies deeper than the test folder. The
// temporary stream closes at the end of its statement, so the text is in the file before the code
// under test looks for it.
void write(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Encoder, frame rate and bitrate all differ from what SetUp gives the host: hardware against
// software, 30 against 60, 6000 against 8000. The quotes inside the label also make the journal
// and the notice escape them properly.
studio::PendingApply left_by_a_crash() {
  return {studio::kPendingApplyVersion,
          {"hardware", "h264_nvenc", {}, std::nullopt, 30, 6000},
          studio::AutoConfigMode::Stream,
          "x264 \"veryfast\" 1080p60",
          1};
}

class AutoConfigRollback : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // What the Studio runs with after the configuration that was never kept.
    host_->held.encoder = "software";
    host_->held.video_encoder.reset();
    host_->held.fps = 60;
    host_->held.video_kbps = 8000;
    host_->held.keyframe_s = 4;  // not an encoder setting: it stays
  }
  std::filesystem::path journal() const { return dir_.path() / studio::kAutoConfigPendingFile; }
  std::filesystem::path profile() const {
    return store::studio_file_path(dir_.path(), store::LibraryKind::Profiles,
                                   store::default_library().profiles.current);
  }
  std::optional<studio::PendingApply> slot() { return engine_->studio().pending_startup_rollback().get(); }
  // The state after a start that couldn't write the profile: the journal is still on disk and the
  // slot is filled. A start that succeeds would have removed the journal.
  void leave_pending() {
    write(journal(), studio::pending_apply_to_json(left_by_a_crash()));
    engine_->studio().pending_startup_rollback().set(left_by_a_crash());
  }
  // Puts an applied configuration straight into the record without running an apply. Nothing here
  // confirms it, and the profile switch test relies on it counting as unconfirmed.
  void set_applied_job() {
    engine_->studio().auto_config().update([](AutoConfigRecord& r) {
      auto p = std::make_unique<PendingAutoConfig>();
      p->previous = studio::studio_settings_default();
      r.state = std::move(p);
    });
  }
  // Reads through update but changes nothing, so a test can call it before and after a step and
  // compare.
  std::uint64_t generation() {
    return engine_->studio().auto_config().update([](AutoConfigRecord& r) { return r.generation; });
  }
  // The next notice on the bus after what the step published: a marker
  // published after it shows that it published none.
  std::optional<std::string> next_notice_key(LiveReceiver& rx) {
    // The receiver must be subscribed before the step under test. If the step published a rollback
    // notice, that one comes out first and the key is "auto_config_rollback" instead of "marker".
    publish_notice(*engine_, Notice{"marker", "marker", std::nullopt, std::nullopt, NoticeLevel::Info});
    auto notice = testing::next_notice(engine_->executor(), rx);
    if (!notice || !notice->contains("key")) return std::nullopt;
    return (*notice)["key"].get<std::string>();
  }
  std::shared_ptr<testing::SettingsHost> host_ = std::make_shared<testing::SettingsHost>();
};

TEST_F(AutoConfigRollback, TheStartPutsTheSettingsBackAndTheStudioGetsThemWhenItAttaches) {
  // The saved profile starts with software, 60 fps, 8000 kbps and a keyframe interval of 4. That
  // the 4 is still there afterwards shows that the snapshot was merged in and didn't replace the
  // whole document.
  write(profile(), json::to_pretty_text(host_->held));
  write(journal(), studio::pending_apply_to_json(left_by_a_crash()));
  // The copy is there too, since a copy that outlived its file would be read as pending at the
  // next start.
  write(store::bak_path(journal()), studio::pending_apply_to_json(left_by_a_crash()));

  restore_unconfirmed_auto_config(*engine_);

  auto file = json::from_text<studio::StudioSettings>(base::read_whole_file(profile(), 1 << 20).value_or("{}"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->encoder, "hardware");
  EXPECT_EQ(file->video_encoder, "h264_nvenc");
  EXPECT_EQ(file->fps, 30U);
  EXPECT_EQ(file->video_kbps, 6000U);
  EXPECT_EQ(file->keyframe_s, 4U);
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_FALSE(std::filesystem::exists(store::bak_path(journal())));
  // The file is gone by now, so the slot alone carries the settings to the attach below.
  EXPECT_EQ(slot(), left_by_a_crash());

  // Subscribed before the attach, because the rollback runs from there and its notice could
  // otherwise be missed.
  auto rx = engine_->bus().subscribe_live();
  attach_studio_host(engine_, host_);
  // Also serves as the wait for the rollback: the notice goes out after the Studio took the
  // settings and the slot was emptied, so the checks that follow need no polling.
  auto notice = testing::next_notice(engine_->executor(), rx);
  ASSERT_TRUE(notice);
  EXPECT_EQ(json::to_text(*notice),
            R"({"detail":"Restored your previous encoder settings because x264 \"veryfast\" 1080p60 wasn't kept )"
            R"(before Corvalith closed.","key":"auto_config_rollback","level":"warn","message":"Previous encoder )"
            R"(settings restored"})");
  EXPECT_EQ(host_->applied, 1);
  EXPECT_EQ(host_->held.fps, 30U);
  EXPECT_EQ(host_->held.encoder, "hardware");
  EXPECT_EQ(host_->held.keyframe_s, 4U);
  EXPECT_FALSE(slot());
}

TEST_F(AutoConfigRollback, WhichCopyOfThePendingFileCounts) {
  auto other_version = left_by_a_crash();
  // Makes the journal invalid though it is well-formed JSON, which separates this case from the
  // malformed one.
  other_version.version = 2;
  auto from_bak = left_by_a_crash();
  // The label is the only difference between file and copy, so it tells which of them was read.
  from_bak.applied_label = "from the copy";
  const std::string good = studio::pending_apply_to_json(left_by_a_crash());
  const std::string bak = studio::pending_apply_to_json(from_bak);
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::optional<std::string> bak;
    std::optional<std::string> label;
    bool fallback_logged;
  };
  const Case cases[] = {
      {"the file", good, bak, left_by_a_crash().applied_label, false},
      {"another version counts as missing", studio::pending_apply_to_json(other_version), bak, "from the copy", true},
      {"malformed", "{\"version\":1,", bak, "from the copy", true},
      {"only the copy", std::nullopt, bak, "from the copy", true},
      {"neither", std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Reading removes nothing, so both files of the previous case have to go before the next one
    // is laid out.
    std::filesystem::remove(journal());
    std::filesystem::remove(store::bak_path(journal()));
    if (c.file) write(journal(), *c.file);
    if (c.bak) write(store::bak_path(journal()), *c.bak);
    base::testing::LogCapture log;
    const auto read = read_pending_auto_config(journal());
    EXPECT_EQ(read ? std::optional(read->applied_label) : std::nullopt, c.label) << c.name;
    // The note is expected just where the copy was used. With neither file present nothing was
    // loaded, and no note may appear.
    EXPECT_EQ(log.contains("loaded JSON fallback from .bak"), c.fallback_logged) << c.name;
  }
}

TEST_F(AutoConfigRollback, AFileThatFailsWhileASaveOfItIsQueuedIsNotReplacedByItsCopy) {
  // Only the copy exists. Without the queued save below it would be read and restored, as in the
  // "only the copy" case above.
  write(store::bak_path(journal()), studio::pending_apply_to_json(left_by_a_crash()));
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> writing;
  auto in_writer = writing.get_future();
  store::enqueue_save(journal(),
                      {store::SaveJob::Save{"{\"version\":", [&](const std::filesystem::path&, std::string_view) {
                                              writing.set_value();
                                              released.wait();
                                              return store::IoStatus{};
                                            }}});
  in_writer.wait();  // the worker holds the job: it stays queued until released

  // A restore that wrongly took the copy would wait for the held save: release it
  // after a generous wait so such a fault fails instead of hanging.
  auto restoring = std::async(std::launch::async, [this] { restore_unconfirmed_auto_config(*engine_); });
  (void)restoring.wait_for(std::chrono::seconds(30));
  // Must come before get(): a restore stuck behind the held save could not return until the writer
  // is let go.
  release.set_value();
  restoring.get();
  // The writer refers to this test's promise and future, so the job has to be finished before they
  // go out of scope.
  store::wait_for_queued_save(journal());

  EXPECT_FALSE(slot());
  EXPECT_FALSE(std::filesystem::exists(profile())) << "nothing was restored";
  // The restore returned before its removal step, so the copy is still there for a later start.
  EXPECT_TRUE(std::filesystem::exists(store::bak_path(journal())));
}

TEST_F(AutoConfigRollback, ARestoreThatCantWriteTheProfileStillReachesTheStudio) {
  write(journal(), studio::pending_apply_to_json(left_by_a_crash()));
  // A folder where the profile's file belongs: nothing can be renamed over it.
  std::filesystem::create_directories(profile() / "in-the-way");
  {
    // The inner scope ends this capture before the attach, so it sees the lines of the start
    // alone.
    base::testing::LogCapture log(kLogTarget);
    restore_unconfirmed_auto_config(*engine_);
    EXPECT_TRUE(log.contains("failed to restore unconfirmed auto-config settings to profile file on startup error="));
  }
  EXPECT_TRUE(std::filesystem::exists(journal()));
  // The failed write keeps the journal for the next start and still fills the slot for this run.
  EXPECT_EQ(slot(), left_by_a_crash());

  attach_studio_host(engine_, host_);
  // The attach runs the rollback in the background, so this polls the slot for up to 2000 times 10
  // ms, about 20 seconds, and leaves as soon as it is empty.
  for (int i = 0; i < 2000 && slot(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(slot());
  EXPECT_EQ(host_->held.fps, 30U);
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

// Each case runs the apply once. `kept` covers slot and journal together: a missing or refusing
// Studio leaves both for another attempt, while a snapshot outside the limits drops both.
TEST_F(AutoConfigRollback, AnApplyThatCantHappenKeepsOrDropsThePendingSettings) {
  struct Case {
    const char* name;
    bool host;
    std::optional<std::string> refusal;
    std::uint32_t video_kbps;
    std::optional<std::string> warning;
    bool kept;
  };
  const Case cases[] = {
      {"no Studio", false, std::nullopt, 6000, std::nullopt, true},
      {"the Studio refuses", true, "The Studio is busy.", 6000,
       "failed to apply startup auto-config rollback to StudioHost error=The Studio is busy.", true},
      {"outside the limits", true, std::nullopt, 70000,
       "pending startup auto-config snapshot failed validation; discarding error=", false},
  };
  for (const auto& c : cases) {
    // Set up anew for each case, as one that drops the settings leaves neither slot nor journal
    // behind.
    leave_pending();
    // Changes the slot's snapshot and leaves the journal at 6000, since the apply takes its
    // settings from the slot and never reads the file.
    engine_->studio().pending_startup_rollback().update([&](auto& p) { p->snapshot.video_kbps = c.video_kbps; });
    host_->refusal = c.refusal;
    host_->held.fps = 60;
    // Sets the host directly, because attaching it would start a rollback of its own beside the
    // one run below.
    set_studio_host(*engine_, c.host ? host_ : nullptr);
    auto rx = engine_->bus().subscribe_live();
    base::testing::LogCapture log(kLogTarget);

    run(apply_pending_auto_config_rollback(engine_));

    // A missing Studio is an ordinary state and logs nothing; the other two cases log exactly one
    // warning.
    EXPECT_EQ(log.lines().size(), c.warning ? 1U : 0U) << c.name;
    if (c.warning) {
      EXPECT_TRUE(log.contains(*c.warning)) << c.name;
    }
    EXPECT_EQ(slot().has_value(), c.kept) << c.name;
    EXPECT_EQ(std::filesystem::exists(journal()), c.kept) << c.name;
    EXPECT_EQ(host_->held.fps, 60U) << c.name;
    EXPECT_EQ(next_notice_key(rx), "marker") << c.name << ": no rollback notice";
  }
}

TEST_F(AutoConfigRollback, AProfileSwitchForgetsThePendingConfigurationWithoutRollingBack) {
  auto created = run(studio_library_call(engine_, "profiles", studio::shelf_op::Create{"Second"}));
  ASSERT_TRUE(created) << to_text(created.error());
  auto listed = run(studio_library_call(engine_, "profiles", studio::shelf_op::List{}));
  ASSERT_TRUE(listed);
  const auto first = (*listed)["current"].get<std::string>();
  std::string other;
  // The new profile is found as the list entry whose id isn't the current one.
  for (const auto& entry : (*listed)["list"]) {
    if (entry["id"].get<std::string>() != first) other = entry["id"].get<std::string>();
  }
  ASSERT_FALSE(other.empty()) << json::to_text(*listed);
  const auto first_file = store::studio_file_path(dir_.path(), store::LibraryKind::Profiles, first);
  // The current profile gets the host's 60 fps, so a rollback by mistake would show up as the
  // journal's 30.
  write(first_file, json::to_pretty_text(host_->held));
  leave_pending();
  write(store::bak_path(journal()), studio::pending_apply_to_json(left_by_a_crash()));
  set_applied_job();
  // Read after the applied configuration was put in, so the difference counts the switch alone.
  const auto before = generation();

  auto switched = run(studio_library_call(engine_, "profiles", studio::shelf_op::Switch{other}));
  ASSERT_TRUE(switched) << to_text(switched.error());

  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_FALSE(std::filesystem::exists(store::bak_path(journal())));
  EXPECT_FALSE(slot());
  EXPECT_EQ(auto_config_view(*engine_).state, studio::AutoConfigState::Idle);
  // Exactly one step: ending the configuration raises the generation once, and the second removal
  // of the file doesn't touch it.
  EXPECT_EQ(generation(), before + 1);
  auto left = json::from_text<studio::StudioSettings>(base::read_whole_file(first_file, 1 << 20).value_or("{}"));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->fps, 60U) << "the profile left behind keeps what it had";
  EXPECT_EQ(left->encoder, "software");
}

// The slot and the file go in any case, but a running benchmark is no pending configuration. The
// record therefore keeps its state and its generation.
TEST_F(AutoConfigRollback, DiscardingLeavesARunningBenchmarkRunning) {
  leave_pending();
  engine_->studio().auto_config().update([](AutoConfigRecord& r) { r.state = BenchmarkRunning{.job_id = "bench-1"}; });
  const auto before = generation();

  discard_pending_auto_config(*engine_);

  EXPECT_FALSE(slot());
  EXPECT_FALSE(std::filesystem::exists(journal()));
  EXPECT_EQ(auto_config_view(*engine_).state, studio::AutoConfigState::Running);
  EXPECT_EQ(generation(), before);
}

}  // namespace
}  // namespace corvalith::engine
