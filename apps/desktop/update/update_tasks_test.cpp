/*
 * Drives the three update workers as tasks of a test engine, with a fake HTTP server as the feed
 * and a small zip signed by a test key as the release. A test raises a request flag, then polls
 * the engine's update state or a counter until the worker has answered, since the work runs on
 * other threads. Where several installs share one worker, the phase is reset between them so that
 * an old result isn't taken for the new one.
 */
#include "apps/desktop/update/update_tasks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "apps/desktop/testing/fake_http.hpp"
#include "apps/desktop/testing/test_key.hpp"
#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/archive/zip_writer.hpp"
#include "store/testing/file_text.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;
using engine::UpdatePhase;

// Builds a zip with the single entry "corvalith" through a temporary file and returns its raw
// bytes.
std::string zip_of(const std::filesystem::path& dir, const std::string& program) {
  const auto path = dir / "made.zip";
  auto w = store::ZipWriter::create(path);
  EXPECT_TRUE(w->add_bytes("corvalith", program, store::ZipCompression::Deflate));
  EXPECT_TRUE(w->finish());
  std::string all = store::testing::read_all(path);
  std::filesystem::remove(path);
  return all;
}

class UpdateTasks : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The archive has to be filled first, because offer_release signs its bytes.
    archive_ = zip_of(dir_.path(), "#!/bin/sh\n");
    offer_release("99.0.0");
    http_.put("/release.zip", archive_);
    config_ = {http_.url("/latest.json"), key_.public_line(), "https://example.test/releases"};
  }
  // The workers run as the engine's tasks, ended by its shut-down as at a quit.
  void TearDown() override { engine::engine_shutdown(*engine_); }
  // Replaces the feed with one offering `version`. The signature goes in as base64 of the whole
  // signature file, the form verify_minisign has to decode before it finds any lines.
  void offer_release(const std::string& version) {
    http_.put("/latest.json", R"({"version":")" + version + R"(","notes":"  Faster starts.  ","platforms":)" +
                                  R"({"linux-x86_64":{"url":")" + http_.url("/release.zip") + R"(","signature":")" +
                                  testing::base64(key_.signature_file(archive_)) + R"("}}})");
  }
  template <class P>
  bool wait_until(P done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  engine::UpdateState state() { return engine_->updates().state(); }
  // Waits for the phase to leave where it was before the request.
  bool install_ends() {
    return wait_until([&] {
      const auto p = state().phase;
      return p == UpdatePhase::Ready || p == UpdatePhase::Failed;
    });
  }
  // Needed before each further request to the same worker: a Ready or Failed left over would end
  // install_ends at once.
  void reset_phase() { engine_->updates().update([](engine::UpdateState& s) { s.phase = UpdatePhase::Idle; }); }

  base::testing::LogCapture quiet_;
  const testing::TestKey key_;
  testing::FakeHttp http_;
  std::string archive_;
  UpdateConfig config_;
};

TEST_F(UpdateTasks, ACheckAskedForRunsAtOnceAndShowsTheOffer) {
  // Raised before the loop starts, and it still counts: the default first wait of 15 s is longer
  // than wait_until's 10 s, so the test passes only if the request was kept.
  engine_->updates().check_requested.raise();
  engine_->tasks().keep(async::spawn_abortable(runtime_.executor(), "check", run_update_check_loop(engine_, config_)));
  ASSERT_TRUE(wait_until([&] { return state().checked_at.has_value(); }));
  const auto s = state();
  EXPECT_TRUE(s.can_install);
  ASSERT_TRUE(s.offer);
  EXPECT_EQ(s.offer->latest, "99.0.0");
  EXPECT_EQ(s.offer->notes_url, "https://example.test/releases/tag/v99.0.0");
  EXPECT_EQ(s.offer->notes, "Faster starts.");
  EXPECT_FALSE(s.check_error);
}

TEST_F(UpdateTasks, AnInstallIsStagedOrRefusedAsTheFeedAndTheStudioSay) {
  auto slot = std::make_shared<UpdateStagingSlot>();
  UpdateTiming timing;
  timing.progress_every = 0ms;
  engine_->tasks().keep(
      async::spawn_abortable(runtime_.executor(), "install", run_update_install_worker(engine_, config_, slot, timing)));

  engine_->updates().install_requested.raise();
  ASSERT_TRUE(install_ends());
  auto s = state();
  ASSERT_EQ(s.phase, UpdatePhase::Ready) << (s.failure ? s.failure->message : "");
  EXPECT_EQ(s.version, "99.0.0");
  // Both numbers come from the worker's closing progress call with the full size, whatever the
  // chunks reported.
  EXPECT_EQ(s.downloaded, archive_.size());
  EXPECT_EQ(s.total, archive_.size());
  // Taking also empties the slot, so the later checks for an empty one can't be misled by this
  // release.
  auto staged = slot->take();
  ASSERT_TRUE(staged);
  EXPECT_EQ(std::string(staged->bytes.begin(), staged->bytes.end()), archive_);

  // A recording started during the download: nothing is staged.
  reset_phase();
  // Set before the request rather than midway; the worker looks at the activity only after the
  // download, so the outcome is the same.
  engine_->updates().set_output_activity([] { return engine::OutputActivity::Recording; });
  engine_->updates().install_requested.raise();
  ASSERT_TRUE(install_ends());
  s = state();
  ASSERT_TRUE(s.failure);
  EXPECT_EQ(s.failure->code, "went_live");
  EXPECT_EQ(s.failure->message, "Recording or replay buffer started during the download, so it waits.");
  EXPECT_FALSE(slot->take());
  reset_phase();
  // The refusal follows the activity, but its wording follows the live session, so the test sets
  // both.
  engine_->settings().update([](engine::SettingsState& st) { st.live[core::Platform::Twitch] = true; });
  engine_->updates().set_output_activity([] { return engine::OutputActivity::Live; });
  engine_->updates().install_requested.raise();
  ASSERT_TRUE(install_ends());
  EXPECT_EQ(state().failure->message, "You went live during the download, so it waits.");
  engine_->settings().update([](engine::SettingsState& st) { st.live.clear(); });

  // The release was withdrawn: the shown offer goes.
  engine_->updates().set_output_activity({});
  // An offer is put in place first, so that its absence at the end shows that the worker removed
  // it.
  engine::record_update_check(*engine_, engine::AvailableUpdate{"99.0.0", {}, {}, {}});
  reset_phase();
  // The feed still answers, but a version this old isn't an update, which the worker treats like a
  // withdrawn one.
  offer_release("0.0.1");
  engine_->updates().install_requested.raise();
  ASSERT_TRUE(install_ends());
  s = state();
  EXPECT_EQ(s.failure->code, "gone");
  EXPECT_FALSE(s.offer);

  // A release signed by another key.
  const testing::TestKey stranger;
  http_.put("/latest.json", R"({"version":"99.0.0","platforms":{"linux-x86_64":{"url":")" +
                                http_.url("/release.zip") + R"(","signature":")" +
                                testing::base64(stranger.signature_file(archive_)) + R"("}}})");
  reset_phase();
  engine_->updates().install_requested.raise();
  ASSERT_TRUE(install_ends());
  EXPECT_EQ(state().failure->code, "bad_signature");
  EXPECT_FALSE(slot->take());
}

TEST_F(UpdateTasks, TheRestartInstallsTheStagedReleaseBesideAndRestartsIntoIt) {
  const auto root = dir_.path() / "apps";
  const auto installed = root / "corvalith-1.0";
  std::filesystem::create_directories(installed);
  std::filesystem::create_directory_symlink("corvalith-1.0", root / "current");
  auto slot = std::make_shared<UpdateStagingSlot>();
  // Atomic because the callback runs on a worker's thread. `restarted` is written before the count
  // rises and read only after the wait has seen it, so it needs no lock.
  std::atomic<int> restarts{0};
  std::filesystem::path restarted;
  UpdateRestart restart{.install_dir = installed, .program_name = "corvalith", .restart = [&](std::filesystem::path p) {
                          restarted = std::move(p);
                          ++restarts;
                        }};
  engine_->tasks().keep(
      async::spawn_abortable(runtime_.executor(), "restart", run_update_restart_worker(engine_, config_, slot, restart)));

  UpdateOffer offer{"2.0", std::nullopt, std::nullopt, http_.url("/release.zip"), key_.signature_file(archive_)};
  // Bytes changed while they waited are refused, and nothing is unpacked.
  std::string altered = archive_;
  // One flipped bit keeps the size the same, which leaves it to the signature check to notice.
  altered.back() ^= 1;
  slot->put(StagedUpdate{offer, {altered.begin(), altered.end()}});
  engine_->updates().restart_requested.raise();
  ASSERT_TRUE(wait_until([&] { return state().phase == UpdatePhase::Failed; }));
  EXPECT_EQ(state().failure->code, "bad_signature");
  EXPECT_FALSE(std::filesystem::exists(root / "corvalith-2.0"));
  EXPECT_EQ(restarts, 0);

  // The refused attempt emptied the slot, so the release is put in again; the same worker is still
  // waiting for requests.
  slot->put(StagedUpdate{offer, {archive_.begin(), archive_.end()}});
  engine_->updates().restart_requested.raise();
  ASSERT_TRUE(wait_until([&] { return restarts == 1; }));
  EXPECT_EQ(restarted, root / "current" / "corvalith");
  EXPECT_EQ(std::filesystem::read_symlink(root / "current"), "corvalith-2.0");
  EXPECT_FALSE(slot->take());
}

}  // namespace
}  // namespace corvalith::desktop
