/*
 * Exercises the readers of OBS's settings files against real files in a temporary folder laid out
 * like OBS's own. The fixture makes that folder afresh for each test; write puts a text where the
 * websocket settings belong, and read hands the resulting path straight to
 * read_obs_websocket_config. The results are compared as whole variants or field by field, so "not
 * found", "unreadable" and "read" stay three separate outcomes. The path and stream-target tests
 * at the end work on plain strings and need no files.
 */
#include "obs/files/obs_config_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace corvalith::obs {
namespace {

namespace fs = std::filesystem;

// Holds one scratch folder that stands for "obs-studio". SetUp makes plugin_config/obs-websocket
// in it but no settings file, so a test that writes nothing begins with the file missing.
class ObsConfigFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep apart tests that run at the same time in
    // separate processes.
    dir_ = fs::temp_directory_path() / ("obs-config-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended before TearDown may have left under the same name; a
    // stale config.json would otherwise win over the global.ini fallback.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "plugin_config" / "obs-websocket");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& text) {
    const auto path = obs_websocket_config_in(dir_);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // read right after it sees the whole text. Binary mode keeps the byte count exact, which the
    // size-limit test depends on.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ObsConfigRead read(const std::string& text) { return read_obs_websocket_config({write(text)}); }

  fs::path dir_;
};

const ObsConfigUnreadable kUnreadable{std::string(kObsConfigUnreadable)};

// The order of precedence is APPDATA, then XDG_CONFIG_HOME, then HOME with .config added; a set
// variable replaces the later ones instead of adding a second candidate. An empty environment
// gives an empty list, and reading an empty list is "not found", not an error.
TEST_F(ObsConfigFilesTest, FindsTheCandidateInTheEnvironmentsFolder) {
  EXPECT_TRUE(obs_websocket_config_candidates({}).empty());
  EXPECT_EQ(obs_websocket_config_candidates({.appdata = "/w", .home = "/h"}),
            std::vector<fs::path>{"/w/obs-studio/plugin_config/obs-websocket/config.json"});
  EXPECT_EQ(obs_websocket_config_candidates({.xdg_config_home = "/x", .home = "/h"}),
            std::vector<fs::path>{"/x/obs-studio/plugin_config/obs-websocket/config.json"});
  EXPECT_EQ(obs_websocket_config_candidates({.home = "/h"}),
            std::vector<fs::path>{"/h/.config/obs-studio/plugin_config/obs-websocket/config.json"});
  EXPECT_EQ(read_obs_websocket_config({}), ObsConfigRead(ObsConfigNotFound{}));
}

// The path exists but is a folder, so the reader must test for a file and not merely for
// existence. With no global.ini to fall back on either, the outcome is "not found" and not
// "unreadable".
TEST_F(ObsConfigFilesTest, AFolderNamedLikeTheFileIsPassedOver) {
  fs::create_directories(dir_ / "config.json");
  EXPECT_EQ(read_obs_websocket_config({dir_ / "config.json"}), ObsConfigRead(ObsConfigNotFound{}));
}

// Missing keys take the defaults of ObsWebsocketConfig, and the path of the file that was read
// comes back with them, which callers need to find the other plug-ins' files.
TEST_F(ObsConfigFilesTest, AnEmptyObjectHoldsOBSsDefaults) {
  const auto got = read("{}");
  ASSERT_TRUE(std::holds_alternative<ObsWebsocketConfig>(got));
  const auto& c = std::get<ObsWebsocketConfig>(got);
  EXPECT_EQ(c.port, 4455);
  EXPECT_TRUE(c.server_enabled);
  EXPECT_FALSE(c.auth_required);
  EXPECT_FALSE(c.password);
  EXPECT_EQ(c.path, obs_websocket_config_in(dir_));
}

// A port must be a whole number from 1 to 65535, so 0, -1, 65536, 4455.5 and the text "4455" each
// spoil the whole file instead of falling back to 4455. So do text after the object, a byte order
// mark before it, and a top level that isn't an object. Null is treated by key: server_enabled
// refuses it, while server_port takes it as missing and keeps 4455.
TEST_F(ObsConfigFilesTest, AnyValueOfTheWrongKindMakesTheFileUnreadable) {
  const std::vector<std::string> bad = {
      R"({"server_port":0})",       R"({"server_port":-1})",        R"({"server_port":65536})",
      R"({"server_port":"4455"})",  R"({"server_port":4455.5})",    R"({"server_password":5})",
      R"({"auth_required":"yes"})", R"({"server_enabled":null})",   R"({} x)",
      "\xEF\xBB\xBF{}",             R"([])",                        R"("text")",
  };
  for (const auto& text : bad) EXPECT_EQ(read(text), ObsConfigRead(kUnreadable)) << text;
  const auto null_port = read(R"({"server_port":null})");
  ASSERT_TRUE(std::holds_alternative<ObsWebsocketConfig>(null_port));
  EXPECT_EQ(std::get<ObsWebsocketConfig>(null_port).port, 4455);
}

TEST_F(ObsConfigFilesTest, ReadsAFileUpToItsLimitAndNoFurther) {
  const std::string head = R"({"server_port":4460})";
  // The head is 20 bytes, so 65516 spaces bring the file to exactly 65536 bytes. Spaces after the
  // object are valid JSON, so only the size can make the one-byte-longer text fail.
  std::string exact = head + std::string(kObsWebsocketConfigLimit - head.size(), ' ');
  EXPECT_TRUE(std::holds_alternative<ObsWebsocketConfig>(read(exact)));
  EXPECT_EQ(read(exact + " "), ObsConfigRead(kUnreadable));
}

// A password is handed on only if auth_required is true and the text has 1 to 256 characters. One
// that is empty or too long leaves the password unset, yet the rest of the file still counts as
// read.
TEST_F(ObsConfigFilesTest, GivesThePasswordOnlyWhenOBSAsksForOne) {
  std::string wide;
  // Each of these characters takes two bytes in UTF-8, so the text is 256 characters but 512
  // bytes. It must be accepted, which shows that the limit counts characters, while 257 plain
  // letters are refused.
  for (int i = 0; i < 256; ++i) wide += "\u00e9";
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {R"({"auth_required":false,"server_password":"pw"})", std::nullopt},
      {R"({"auth_required":true,"server_password":""})", std::nullopt},
      {R"({"auth_required":true,"server_password":"pw"})", "pw"},
      {R"({"auth_required":true,"server_password":")" + std::string(257, 'p') + "\"}", std::nullopt},
      {R"({"auth_required":true,"server_password":")" + wide + "\"}", wide},
  };
  for (const auto& c : cases) {
    const auto got = read(c.text);
    ASSERT_TRUE(std::holds_alternative<ObsWebsocketConfig>(got));
    EXPECT_EQ(std::get<ObsWebsocketConfig>(got).password, c.want);
  }
  const auto off = read(R"({"server_enabled":false})");
  EXPECT_FALSE(std::get<ObsWebsocketConfig>(off).server_enabled);
}

// The steps share one folder and build on each other: no config.json exists until the last line,
// so each earlier read falls through to global.ini.
TEST_F(ObsConfigFilesTest, OlderOBSsGlobalIniStandsInWhenThereIsNoWebsocketFile) {
  const auto candidate = obs_websocket_config_in(dir_);
  const auto ini = dir_ / "global.ini";
  // The ServerPort=1 under [General] is a decoy: a reader that ignored sections would return 1
  // instead of 4461.
  std::ofstream(ini) << "[General]\nServerPort=1\n\n[OBSWebSocket]\nServerEnabled=true\nServerPort=4461\n"
                        "AuthRequired=true\nServerPassword=pw\n";
  const auto got = read_obs_websocket_config({candidate});
  ASSERT_TRUE(std::holds_alternative<ObsWebsocketConfig>(got));
  EXPECT_EQ(std::get<ObsWebsocketConfig>(got).port, 4461);
  EXPECT_EQ(std::get<ObsWebsocketConfig>(got).password, "pw");
  // Opening the stream again empties the file first, so only this section remains. Port 70000 is
  // above 65535 and makes the result "unreadable", the same as a bad port in the JSON file.
  std::ofstream(ini) << "[OBSWebSocket]\nServerPort=70000\n";
  EXPECT_EQ(read_obs_websocket_config({candidate}), ObsConfigRead(kUnreadable));
  // A global.ini without the [OBSWebSocket] section says nothing about the server, so it counts as
  // "not found" and not as damaged.
  std::ofstream(ini) << "[General]\nFirstRun=true\n";
  EXPECT_EQ(read_obs_websocket_config({candidate}), ObsConfigRead(ObsConfigNotFound{}));
  // The plug-in's own file wins when it is there.
  EXPECT_EQ(std::get<ObsWebsocketConfig>(read(R"({"server_port":4462})")).port, 4462);
}

// The plug-in folder is a sibling of obs-websocket, so the path goes up two levels from the file
// and down into the other plug-in's folder. "obs-websocket/config.json" names no folder above
// obs-websocket, and a bare "config.json" has even less, so both give nothing.
TEST_F(ObsConfigFilesTest, FindsThePluginFilesBesideTheWebsocketOne) {
  EXPECT_EQ(vertical_canvas_config_path("/c/obs-studio/plugin_config/obs-websocket/config.json"),
            fs::path("/c/obs-studio/plugin_config/vertical-canvas/config.json"));
  EXPECT_EQ(aitum_multistream_config_path("p/obs-websocket/config.json"),
            fs::path("p/aitum-multistream/config.json"));
  EXPECT_FALSE(vertical_canvas_config_path("obs-websocket/config.json"));
  EXPECT_FALSE(vertical_canvas_config_path("config.json"));
}

// The first stream output wins over the canvas's own server, and an empty output list falls back
// to the canvas. An output that isn't an object gives nothing at all, without that fallback. The
// server is trimmed and must not be blank, whereas the key keeps its spaces and may be missing,
// which gives an empty one.
TEST_F(ObsConfigFilesTest, ReadsTheVerticalCanvasStreamTarget) {
  struct Case {
    std::string text;
    std::optional<VerticalStreamTarget> want;
  };
  const std::vector<Case> cases = {
      {R"({"canvas":[{"stream_server":" rtmp://a/b ","stream_key":" k "}]})", VerticalStreamTarget{"rtmp://a/b", " k "}},
      {R"({"canvas":[{"stream_server":"rtmp://own","stream_outputs":[]}]})", VerticalStreamTarget{"rtmp://own", ""}},
      {R"({"canvas":[{"stream_server":"rtmp://own","stream_outputs":[{"stream_server":"rtmp://o","stream_key":"x"}]}]})",
       VerticalStreamTarget{"rtmp://o", "x"}},
      {R"({"canvas":[{"stream_server":"rtmp://own","stream_outputs":[5]}]})", std::nullopt},
      {R"({"canvas":[{"stream_server":"   "}]})", std::nullopt},
      {R"({"canvas":[]})", std::nullopt},
      {R"(not json)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(vertical_canvas_stream_target(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace corvalith::obs
