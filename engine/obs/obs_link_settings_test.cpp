/*
 * Runs the two ways of changing the OBS target against a keychain that refuses writes, to pin down
 * what is already saved when they fail. The fixture replaces the base engine with one built on
 * that keychain and a database of its own. The tests then compare the raw "obs" setting text with
 * what each order of writes should leave behind.
 */
#include "engine/obs/obs_link_settings.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine_parts.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/testing/test_engine.hpp"
#include "obs/files/obs_config_files.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::engine {
namespace {

// A keychain that reads nothing and refuses every change.
class RefusingSecrets final : public store::SecretStore {
 public:
  std::string debug_description() const override { return "refusing"; }
  // A successful read that finds no password, so working out the target still succeeds and the
  // writes are what fails.
  store::KeychainResult<std::optional<std::string>> get(std::string_view) const override { return std::nullopt; }
  store::KeychainResult<void> set(std::string_view, std::string_view) override { return refused(); }
  store::KeychainResult<void> remove(std::string_view) override { return refused(); }

 private:
  static store::KeychainResult<void> refused() {
    return std::unexpected(store::KeychainError{store::KeychainError::Kind::Unavailable, "no service"});
  }
};

class ObsLinkSettingsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the engine built below uses its folder, runtime,
    // environment and clock.
    EngineTest::SetUp();
    auto db = store::migrate_database(dir_.path() / "refusing");
    ASSERT_TRUE(db);
    engine_ = std::make_shared<Engine>(EngineParts{runtime_.executor(),
                                                   std::make_shared<store::Database>(std::move(*db)), dir_.path(),
                                                   env_, std::make_shared<RefusingSecrets>(), SettingsState{}, clock_});
  }
  std::string saved_obs() {
    auto text = engine_->store().with_reader_connection(
        [](store::Connection& c) { return store::read_setting_text(c, "obs"); });
    // Gives "none" for a missing row and for a failed read alike.
    return text && *text ? **text : std::string("none");
  }
};

TEST_F(ObsLinkSettingsTest, AKeychainThatRefusesStopsASaveBeforeTheSettingsChange) {
  // Replace has to write the keychain, which comes before the settings, so the refusal leaves no
  // row behind.
  auto saved = run(save_obs_link(engine_, {"10.0.0.9", 4460, ObsPasswordChange::Replace, "pw"}));
  ASSERT_FALSE(saved);
  EXPECT_EQ(to_text(saved.error()), "this computer's keychain isn't available: no service");
  EXPECT_EQ(saved_obs(), "none");
  // Keeping the password needs no keychain: the address is saved.
  EXPECT_TRUE(run(save_obs_link(engine_, {"10.0.0.9", 4460, ObsPasswordChange::Keep, ""})));
  EXPECT_EQ(saved_obs(), R"({"host":"10.0.0.9","port":4460,"manual":true})");
}

TEST_F(ObsLinkSettingsTest, FollowingOBSsFileKeepsTheSwitchWhenThePasswordCantBeRemoved) {
  const auto file = obs::obs_websocket_config_in(dir_.path() / "obs-studio");
  std::filesystem::create_directories(file.parent_path());
  // An empty JSON object is enough for the file to count as found, and it holds no password, so
  // the Keep below has nothing to copy to the keychain.
  std::ofstream(file) << "{}";
  set_obs_config_candidates(*engine_, {file});
  ASSERT_TRUE(run(save_obs_link(engine_, {"10.0.0.9", 4460, ObsPasswordChange::Keep, ""})));
  auto followed = run(follow_obs_own_settings(engine_));
  ASSERT_FALSE(followed);
  EXPECT_TRUE(followed.error().is<EngineError::Unavailable>());
  // The call failed, yet the automatic setting is saved, since it is written before the password
  // is removed.
  EXPECT_EQ(saved_obs(), R"({"host":"127.0.0.1","port":4455,"manual":false})");
}

}  // namespace
}  // namespace corvalith::engine
