// The OBS link settings routes on the real server at 127.0.0.1, called with
// curl, with OBS's own settings file in a temporary folder and a small
// obs-websocket server standing in for OBS.
#include "server/routes/core/obs_link_routes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/json/json.hpp"
#include "engine/obs/obs_link.hpp"
#include "obs/files/obs_config_files.hpp"
#include "obs/testing/fake_obs.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::server {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeObsOptions;
using obs::testing::FakeReply;

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

// The texts given here are the ones the status test expects back; other requests succeed with an
// empty object.
FakeReply answer(const std::string& type, const json::Value&) {
  if (type == "GetVersion") return {100, parse(R"({"obsVersion":"30.1.2","obsWebSocketVersion":"5.4.2"})")};
  if (type == "GetCurrentProgramScene") return {100, parse(R"({"currentProgramSceneName":"Live"})")};
  return {100, json::Value::object()};
}

// Gives each test an engine whose OBS settings file is looked for in the temporary folder, plus
// direct access to what was saved. The file doesn't exist until obs_file writes it, so a test
// starts in automatic mode with no OBS found.
class ObsLinkRoutesTest : public CoreRoutesTest {
 protected:
  void SetUp() override {
    CoreRoutesTest::SetUp();
    // After the base SetUp, which makes the engine used here; without this an OBS installed on the
    // computer could change the results.
    engine::set_obs_config_candidates(*engine_, {obs::obs_websocket_config_in(dir_.path() / "obs-studio")});
  }
  // OBS's own settings file, where the candidates look.
  void obs_file(std::string_view text) {
    const auto path = obs::obs_websocket_config_in(dir_.path() / "obs-studio");
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  void save_obs(std::string_view text) { ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs", text)); }
  std::string saved_obs() {
    auto text = engine_->store().with_reader_connection(
        [](store::Connection& c) { return store::read_setting_text(c, "obs"); });
    // No row and a failed read both give "none".
    return text && *text ? **text : std::string("none");
  }
  // nullopt means no entry at all; an empty text is a password that was saved empty.
  std::optional<std::string> keychain() { return engine_->secrets().get(engine::kObsPasswordEntry).value(); }
};

// Sends one PUT per row and compares the answer with the saved row. A refused change must leave
// the row as it was; an accepted one must be saved trimmed and marked manual. The last row is
// wrong in all three members and gets the password's sentence, which shows that the password is
// checked first.
TEST_F(ObsLinkRoutesTest, APutIsCheckedInTheOrderPasswordHostPortBeforeAnythingIsSaved) {
  const std::string long_host(254, 'h');
  struct Case {
    std::string body;
    int status;
    std::string message;  // empty for a saved change; a prefix for the body reader's refusals
    std::string stored_host;
  };
  // The limits are met from both sides: 253 characters of host pass and 254 don't, 65535 is a port
  // and 65536 isn't. Port 0 fits the body's type and gets the port sentence, while 65536 and -1
  // don't fit it and fail in the body reader.
  const Case cases[] = {
      {R"({"host":"  127.0.0.1 ","port":4460})", 200, "", "127.0.0.1"},
      {R"({"host":")" + std::string(253, 'h') + R"(","port":4460})", 200, "", std::string(253, 'h')},
      {R"({"host":"my-pc.local:4455","port":65535})", 200, "", "my-pc.local:4455"},
      {R"({"host":"   ","port":4460})", 400, "Enter OBS's address, like 127.0.0.1 or my-pc.local.", ""},
      {R"({"host":")" + long_host + R"(","port":4460})", 400, "Enter OBS's address, like 127.0.0.1 or my-pc.local.", ""},
      {R"({"host":"me@pc","port":4460})", 400, "Enter OBS's address, like 127.0.0.1 or my-pc.local.", ""},
      {R"({"host":"pc/obs","port":4460})", 400, "Enter OBS's address, like 127.0.0.1 or my-pc.local.", ""},
      {R"({"host":"my pc","port":4460})", 400, "Enter OBS's address, like 127.0.0.1 or my-pc.local.", ""},
      {R"({"host":"pc","port":0})", 400, "The port must be 1 to 65535 (OBS uses 4455).", ""},
      {R"({"host":"pc","port":65536})", 400, "A field is missing or wrong: ", ""},
      {R"({"host":"pc","port":-1})", 400, "A field is missing or wrong: ", ""},
      {R"({"port":4460})", 400, "A field is missing or wrong: ", ""},
      {R"({"host":"pc","port":4460,"password":5})", 400, "A field is missing or wrong: ", ""},
      {R"({"host":"pc","host":"pc2","port":4460})", 400, "A field is missing or wrong: ", ""},
      {R"({"host":"","port":0,"password":")" + std::string(257, 'p') + "\"}", 400, "That password is too long.", ""},
  };
  for (const auto& c : cases) {
    // Put back before each row, so no case sees the change saved by the one before.
    save_obs(R"({"host":"10.0.0.9","port":4455,"manual":true})");
    const auto got = call("PUT", "/obs", c.body);
    EXPECT_EQ(got.status, c.status) << c.body << " " << got.text;
    if (c.status == 200) {
      // The port is taken from the answer, so this checks that the answer and the saved row agree
      // on it.
      EXPECT_EQ(saved_obs(), R"({"host":")" + c.stored_host + R"(","port":)" +
                                 std::to_string(got.body["port"].get<int>()) + R"(,"manual":true})")
          << c.body;
      EXPECT_EQ(got.body["host"], c.stored_host);
      EXPECT_EQ(got.body["auto"], false);
    } else {
      EXPECT_EQ(code(got), "invalid") << c.body;
      EXPECT_EQ(message(got).rfind(c.message, 0), 0U) << c.body << " " << message(got);
      EXPECT_TRUE(got.body["error"]["hint"].is_null());
      EXPECT_EQ(saved_obs(), R"({"host":"10.0.0.9","port":4455,"manual":true})") << c.body;
    }
  }
}

// Each row sends a PUT with the same address and checks the secret entry after it, then that the
// answer tells only whether there is a password.
TEST_F(ObsLinkRoutesTest, ThePasswordIsKeptRemovedOrReplacedAndNeverEchoed) {
  std::string snowmen;  // 256 characters, 768 bytes
  // Three bytes each in UTF-8. 256 of them are accepted while 257 letters are refused in the test
  // above, so the limit counts characters and not bytes.
  for (int i = 0; i < 256; ++i) snowmen += "\u2603";
  struct Case {
    std::string password_member;  // empty: left out
    std::optional<std::string> kept;
  };
  ASSERT_TRUE(engine_->secrets().set(engine::kObsPasswordEntry, "before").has_value());
  // The rows depend on their order: a row without the member expects what the row before it left,
  // so the second "" finds s3cret. An empty password is still a saved one, and only null removes
  // the entry.
  const Case cases[] = {
      {"", "before"},
      {R"(,"password":"s3cret")", "s3cret"},
      {"", "s3cret"},
      {R"(,"password":"")", ""},
      {R"(,"password":")" + snowmen + "\"", snowmen},
      {R"(,"password":null)", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = call("PUT", "/obs", R"({"host":"10.0.0.9","port":4455)" + c.password_member + "}");
    ASSERT_EQ(got.status, 200) << c.password_member << " " << got.text;
    EXPECT_EQ(keychain(), c.kept) << c.password_member;
    EXPECT_EQ(got.body["has_password"], c.kept.has_value());
    // An empty text is found in every string, so searching for it would fail.
    if (c.kept && !c.kept->empty()) {
      EXPECT_EQ(got.text.find(*c.kept), std::string::npos);
    }
  }
}

// Typing in exactly what the file says changes nothing: no row, no secret, still automatic.
// Another port makes the target manual, and as no password was sent, the one from OBS's file is
// copied into the secrets.
TEST_F(ObsLinkRoutesTest, SavingWhatAutomaticModeFoundStaysAutomaticAndAnotherPortKeepsOBSsPassword) {
  obs_file(R"({"server_port":4455,"auth_required":true,"server_password":"from-obs"})");
  const auto same = call("PUT", "/obs", R"({"host":"127.0.0.1","port":4455})");
  ASSERT_EQ(same.status, 200) << same.text;
  EXPECT_EQ(same.body["auto"], true);
  EXPECT_EQ(same.body["has_password"], true);
  EXPECT_EQ(saved_obs(), "none");
  EXPECT_EQ(keychain(), std::nullopt);

  const auto other = call("PUT", "/obs", R"({"host":"127.0.0.1","port":4456})");
  ASSERT_EQ(other.status, 200) << other.text;
  EXPECT_EQ(other.body["auto"], false);
  EXPECT_EQ(saved_obs(), R"({"host":"127.0.0.1","port":4456,"manual":true})");
  EXPECT_EQ(keychain(), "from-obs");
}

TEST_F(ObsLinkRoutesTest, TheStatusSaysWhetherOBSAnswersAndWithWhat) {
  // The server wants "pw", so the first PUT links up and the second, with "no", is turned away.
  FakeObs obs(answer, {.password = "pw"});
  ASSERT_EQ(call("PUT", "/obs", R"({"host":"127.0.0.1","port":)" + std::to_string(obs.port()) + R"(,"password":"pw"})")
                .status,
            200);
  const auto up = call("GET", "/obs");
  ASSERT_EQ(up.status, 200) << up.text;
  EXPECT_EQ(up.body, parse(R"({"auto":false,"detail":null,"has_password":true,"host":"127.0.0.1","port":)" +
                           std::to_string(obs.port()) + R"(,"scene":"Live","state":"connected",
      "status":{"obs_version":"30.1.2","scene":"Live","websocket_version":"5.4.2"},"version":"30.1.2"})"));

  // A wrong password is still saved with a 200; the refusal shows in the status, not in the code
  // of the PUT.
  ASSERT_EQ(call("PUT", "/obs", R"({"host":"127.0.0.1","port":)" + std::to_string(obs.port()) + R"(,"password":"no"})")
                .status,
            200);
  const auto refused = call("GET", "/obs");
  EXPECT_EQ(refused.body["state"], "disconnected");
  EXPECT_EQ(refused.body["detail"],
            "OBS refused the password. Copy it from Tools → WebSocket Server Settings → Show Connect Info.");
  EXPECT_TRUE(refused.body["status"].is_null());
  EXPECT_TRUE(refused.body["version"].is_null());
  EXPECT_TRUE(refused.body["scene"].is_null());
}

TEST_F(ObsLinkRoutesTest, WithoutOBSTheStatusIsStill200AndSaysWhy) {
  // Automatic mode and no settings file: OBS isn't on this computer.
  const auto none = call("GET", "/obs");
  ASSERT_EQ(none.status, 200) << none.text;
  EXPECT_EQ(none.body["state"], "off");
  EXPECT_EQ(none.body["detail"], "OBS wasn't found on this computer. Open OBS here, or enter its address below.");
  EXPECT_EQ(none.body["auto"], true);

  // A server is started and closed to get a port that nothing listens on any more.
  std::uint16_t port = 0;
  {
    FakeObs gone(answer);
    port = gone.port();
  }
  save_obs(R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"manual":true})");
  const auto closed = call("GET", "/obs");
  EXPECT_EQ(closed.body["state"], "disconnected");
  EXPECT_EQ(closed.body["detail"], "OBS isn't running, or its WebSocket server is off (Tools → WebSocket Server Settings).");
  EXPECT_TRUE(closed.body["status"].is_null());
}

TEST_F(ObsLinkRoutesTest, DetectionShowsOBSsFileWithoutItsPassword) {
  struct Case {
    std::optional<std::string> file;  // none: no file at all
    std::string want;
  };
  // The rows build on each other: the first needs that no file was written yet, and each later one
  // replaces the file. The second names no port and no switch, which reads as 4455 and on.
  const Case cases[] = {
      {std::nullopt, R"({"found":false,"port":null,"has_password":false,"server_enabled":false,"in_use":false,
                        "reason":"OBS's settings aren't on this computer. Is OBS 28 or newer installed here?"})"},
      {R"({"auth_required":true,"server_password":"hidden-pw"})",
       R"({"found":true,"port":4455,"has_password":true,"server_enabled":true,"in_use":true,"reason":null})"},
      {R"({"server_enabled":false,"server_port":4460})",
       R"({"found":true,"port":4460,"has_password":false,"server_enabled":false,"in_use":true,
           "reason":"OBS's WebSocket server is switched off. In OBS open Tools, WebSocket Server Settings and tick Enable WebSocket server."})"},
  };
  for (const auto& c : cases) {
    if (c.file) obs_file(*c.file);
    const auto got = call("GET", "/obs/detect");
    ASSERT_EQ(got.status, 200) << got.text;
    EXPECT_EQ(got.body, parse(c.want)) << got.text;
    EXPECT_EQ(got.text.find("hidden-pw"), std::string::npos);
  }
  // A manual target on this computer with OBS's port and password is what the file says.
  obs_file(R"({"server_port":4460,"auth_required":true,"server_password":"pw"})");
  // localhost counts as this computer, so with port and password equal to the file's the target is
  // in use.
  ASSERT_EQ(call("PUT", "/obs", R"({"host":"localhost","port":4460,"password":"pw"})").status, 200);
  EXPECT_EQ(call("GET", "/obs/detect").body["in_use"], true);
  // The password is left out and so stays "pw"; only the address differs now, and that alone ends
  // in_use.
  ASSERT_EQ(call("PUT", "/obs", R"({"host":"192.168.1.20","port":4460})").status, 200);
  EXPECT_EQ(call("GET", "/obs/detect").body["in_use"], false);
}

// Without the file the POST is refused and the manual target and its password stay. With it, the
// row is rewritten as not manual and the typed password is removed.
TEST_F(ObsLinkRoutesTest, FollowingOBSsOwnSettingsNeedsItsFileAndThenForgetsTheManualTarget) {
  ASSERT_EQ(call("PUT", "/obs", R"({"host":"10.0.0.9","port":4460,"password":"typed"})").status, 200);
  const auto missing = call("POST", "/obs/detect");
  EXPECT_EQ(missing.status, 422);
  EXPECT_EQ(code(missing), "unavailable");
  EXPECT_EQ(message(missing), "OBS's settings aren't on this computer. Is OBS 28 or newer installed here?");
  EXPECT_EQ(saved_obs(), R"({"host":"10.0.0.9","port":4460,"manual":true})");
  EXPECT_EQ(keychain(), "typed");

  // A server switched off still counts: the file can be followed.
  obs_file(R"({"server_enabled":false})");
  const auto followed = call("POST", "/obs/detect");
  ASSERT_EQ(followed.status, 200) << followed.text;
  EXPECT_EQ(followed.body["auto"], true);
  EXPECT_EQ(followed.body["detail"],
            "OBS's WebSocket server is switched off. In OBS open Tools, WebSocket Server Settings and tick Enable "
            "WebSocket server.");
  EXPECT_EQ(saved_obs(), R"({"host":"127.0.0.1","port":4455,"manual":false})");
  EXPECT_EQ(keychain(), std::nullopt);
}

}  // namespace
}  // namespace corvalith::server
