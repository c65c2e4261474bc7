/*
 * Checks how the link picks its target, words its failures, publishes its status and detects OBS's
 * settings, mostly without OBS running. The tests put raw setting text, a settings file and a
 * keychain password in place, then read the result from the return value or the shared "obs"
 * entry. The last test needs an installed OBS and follows the link task through a connection, a
 * loss and a reconnection.
 */
#include "engine/obs/obs_link.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/async/broadcast.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/obs/obs_link_check.hpp"
#include "engine/obs/obs_link_state.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/testing/test_engine.hpp"
#include "obs/files/obs_config_files.hpp"
#include "obs/testing/real_obs.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::engine {
namespace {

namespace fs = std::filesystem;

class ObsLinkTest : public testing::EngineTest {
 protected:
  // Writes the text straight to the store, so a test can save what the settings code wouldn't
  // write, such as broken JSON or a record without "manual".
  void save(std::string_view key, std::string_view text) {
    auto r = run(run_blocking(*engine_, [k = std::string(key), t = std::string(text)](store::Database& db) {
      return store::upsert_setting(db, k, t);
    }));
    ASSERT_TRUE(r.has_value());
  }
  // OBS's own settings file, in a folder laid out as OBS's is.
  fs::path obs_file(std::string_view text) {
    const auto path = obs::obs_websocket_config_in(dir_.path() / "obs-studio");
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. A later call overwrites the same file.
    std::ofstream(path) << text;
    return path;
  }
  AccountStatus obs_entry() {
    return engine_->settings().read([](const SettingsState& s) {
      auto it = s.platform_states.find("obs");
      // A missing entry reads as an empty status, so waiting for a state simply goes on until the
      // entry appears.
      return it == s.platform_states.end() ? AccountStatus{} : it->second;
    });
  }
};

TEST_F(ObsLinkTest, WorksOutTheTargetFromTheSavedSettingsOrOBSsOwnFile) {
  // The word "keychain" as password shows in each target below whether the password came from
  // there or from OBS's file.
  ASSERT_TRUE(engine_->secrets().set(kObsPasswordEntry, "keychain").has_value());
  // A fresh install without OBS: automatic, the default address, OBS not found.
  EXPECT_EQ(*run(connect_obs(*engine_)), (ObsTarget{"127.0.0.1", 4455, "keychain", true, false, true}));

  // OBS's file: its port and password, always on this computer, the keychain left aside.
  set_obs_config_candidates(*engine_, {obs_file(R"({"server_port":4460,"auth_required":true,"server_password":"pw"})")});
  save("obs", R"({"host":"10.0.0.2","port":4455,"manual":false})");
  EXPECT_EQ(*run(connect_obs(*engine_)), (ObsTarget{"127.0.0.1", 4460, "pw", true, false, false}));
  // A file without a port gives the default 4455, and one without a password gives none, rather
  // than falling back to the keychain.
  set_obs_config_candidates(*engine_, {obs_file(R"({"server_enabled":false})")});
  EXPECT_EQ(*run(connect_obs(*engine_)), (ObsTarget{"127.0.0.1", 4455, std::nullopt, true, true, false}));
  // A file that is there but can't be understood falls back to the saved address and the keychain
  // password. It stays automatic, and not_found stays false because a file was seen.
  set_obs_config_candidates(*engine_, {obs_file(R"({"server_port":"x"})")});
  save("obs", R"({"host":"127.0.0.1","port":4455})");
  EXPECT_EQ(*run(connect_obs(*engine_)), (ObsTarget{"127.0.0.1", 4455, "keychain", true, false, false}));

  // Only the exact default address counts as automatic when nothing says.
  save("obs", R"({"host":"localhost","port":4455})");
  EXPECT_EQ(*run(connect_obs(*engine_)), (ObsTarget{"localhost", 4455, "keychain", false, false, false}));

  // Broken settings are an error, not a reason to use the defaults.
  save("obs", "not json");
  EXPECT_FALSE(run(connect_obs(*engine_)).has_value());
}

TEST_F(ObsLinkTest, TellsTheUserWhatToDoForEachFailure) {
  const obs::ObsError unreachable = obs::obs_error::Unreachable{};
  const ObsTarget plain{"127.0.0.1", 4455, std::nullopt, false, false, false};
  ObsTarget off = plain, missing = plain;
  off.server_off = true;
  missing.not_found = true;
  struct Case {
    ObsTarget target;
    obs::ObsError error;
    ObsStatusWords want;
  };
  // A switched-off server outranks the error itself, so even a sign-in failure gets the advice to
  // enable it. A missing OBS turns the state to "off" when nothing answers; a sign-in request
  // means something did answer, so that error's own text is kept.
  const std::vector<Case> cases = {
      {off, obs::obs_error::SignInNeeded{}, {"disconnected", std::string(kObsServerOff)}},
      {missing, unreachable, {"off", std::string(kObsNotFound)}},
      {missing, obs::obs_error::SignInNeeded{}, {"disconnected", std::string(obs::kSignInNeededText)}},
      {plain, unreachable, {"disconnected", std::string(obs::kUnreachableText)}},
      {plain, obs::obs_error::Other{"x"}, {"disconnected", "OBS answered with an error: x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(obs_failure_status(c.target, c.error), c.want);
}

TEST_F(ObsLinkTest, AnUnchangedStatusIsPublishedOnce) {
  // Subscribed before the first change, so the pending count covers each frame published from here
  // on.
  auto frames = engine_->bus().subscribe_live();
  set_obs_status(*engine_, "off", std::string(kObsNotFound));
  const auto first = obs_entry().last_event_at;
  ASSERT_TRUE(first.has_value());
  // Lets the clock move on, so a second write of the same status would show as a different time.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  set_obs_status(*engine_, "off", std::string(kObsNotFound));
  // Still one frame: the repeated status was neither published nor given a new time.
  EXPECT_EQ(frames.pending(), 1u);
  EXPECT_EQ(obs_entry().last_event_at, first);
  set_obs_status(*engine_, "connected", std::nullopt);
  EXPECT_EQ(frames.pending(), 2u);
  EXPECT_EQ(obs_entry().state, "connected");
  EXPECT_FALSE(obs_entry().detail);
}

TEST_F(ObsLinkTest, DetectsOBSsSettingsAndWhetherTheLinkUsesThem) {
  // With no places to look in, the answer is an ordinary result with a reason, not an error.
  EXPECT_EQ(*run(detect_obs_settings(engine_, {})), (ObsDetection{.reason = std::string(kObsSettingsMissing)}));
  const auto off = run(detect_obs_settings(engine_, {obs_file(R"({"server_enabled":false})")}));
  EXPECT_TRUE(off->found);
  EXPECT_FALSE(off->server_enabled);
  EXPECT_EQ(off->reason, std::string(kObsServerOff));

  const auto file = obs_file(R"({"server_port":4460,"auth_required":true,"server_password":"pw"})");
  // The same password as in the file, so the host, the port and the mode alone decide the cases
  // below.
  ASSERT_TRUE(engine_->secrets().set(kObsPasswordEntry, "pw").has_value());
  struct Case {
    std::string settings;
    bool in_use;
  };
  // The first case is in use although its port 4455 isn't the file's 4460, because automatic mode
  // takes the port from the file. The last is local but asks for 4461, so it isn't.
  const std::vector<Case> cases = {
      {R"({"host":"127.0.0.1","port":4455})", true},  // automatic
      {R"({"host":"localhost","port":4460})", true},
      {R"({"host":"LOCALHOST","port":4460})", false},
      {R"({"host":"192.168.1.5","port":4460})", false},
      {R"({"host":"::1","port":4461})", false},
  };
  for (const auto& c : cases) {
    save("obs", c.settings);
    EXPECT_EQ(run(detect_obs_settings(engine_, {file}))->in_use, c.in_use) << c.settings;
  }
}

TEST_F(ObsLinkTest, ACheckWithoutOBSSaysSoAndCarriesNoVersions) {
  // No candidates are set, so the target is the default address with not_found set, and the failed
  // connection is reported as "off".
  const auto view = run(obs_link_status(engine_));
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->state, "off");
  EXPECT_EQ(view->detail, std::string(kObsNotFound));
  EXPECT_TRUE(view->automatic);
  EXPECT_FALSE(view->obs_version);
  save("obs", "{");
  EXPECT_FALSE(run(obs_link_status(engine_)).has_value());
  EXPECT_EQ(obs_entry().state, "off");  // a failed settings read leaves the entry as it was
}

// Waits (bounded) until the "obs" entry holds `state`.
bool wait_for_state(ObsLinkTest& t, const std::function<AccountStatus()>& entry, std::string_view state) {
  (void)t;
  // Up to 60 seconds, looking every 50 milliseconds, since a real OBS takes time to start. The
  // steady clock keeps the limit unaffected by changes to the system time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (entry().state == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(ObsLinkTest, TheLinkFindsOBSByItsOwnSettingsReportsItsLossAndReconnects) {
  if (!obs::testing::obs_installed()) GTEST_SKIP() << "OBS Studio isn't installed (scripts/install-deps --tests)";
  obs::testing::RealObs peer("linkpass");
  ASSERT_TRUE(peer.start());
  const auto ws_file = obs::obs_websocket_config_in(peer.config_folder());
  // Read as binary, so the comparison at the end covers the file's exact bytes.
  const auto read_all = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string file_before = read_all(ws_file);
  // Short waits let the link notice the loss and the return within a fraction of a second, instead
  // of the default 5 and 3 seconds; the limit for opening keeps its default.
  start_obs_link(engine_, {obs::obs_websocket_config_in(peer.config_folder())},
                 {.connected_check = std::chrono::milliseconds(200), .retry = std::chrono::milliseconds(200)});
  auto entry = [this] { return obs_entry(); };
  ASSERT_TRUE(wait_for_state(*this, entry, "connected"));
  // The check opens a second connection while the link task holds its own.
  const auto view = run(obs_link_status(engine_));
  EXPECT_EQ(view->port, peer.port());
  EXPECT_TRUE(view->has_password);
  EXPECT_EQ(view->scene, "Gameplay");

  peer.kill();
  ASSERT_TRUE(wait_for_state(*this, entry, "disconnected"));
  // OBS's settings file is still there after the kill, so the state is "disconnected" with the
  // unreachable text, not "off" with the advice for a missing OBS.
  EXPECT_EQ(obs_entry().detail, std::string(obs::kUnreachableText));
  // Nothing wakes the link here: it has to find OBS again through its own retries.
  ASSERT_TRUE(peer.start());
  EXPECT_TRUE(wait_for_state(*this, entry, "connected"));
  // OBS's own file is only ever read.
  EXPECT_EQ(read_all(ws_file), file_before);
  (void)engine_->tasks().end_all(std::chrono::seconds(5));
}

}  // namespace
}  // namespace corvalith::engine
