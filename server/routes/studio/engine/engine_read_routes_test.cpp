// The Studio's reads and the log's file-manager call over the real server: each
// asks one host operation and passes its answer on; without the desktop Studio
// each refuses with 422 "studio_unavailable". The speech models need no Studio;
// a captions change is checked and completed by the engine before the Studio sees it.
#include "server/routes/studio/engine/engine_read_routes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

struct HostRead {
  std::string method, path;
  std::string asked;         // the host operation with its argument
  json::Value studio_says;   // the host's answer
  json::Value answered;      // the route's body (null: 204 without one)
};

std::vector<HostRead> host_reads() {
  const json::Value kinds{{"inputs", json::Value::array({json::Value{{"id", "color_source_v3"}, {"name", "Color"}}})},
                          {"filters", json::Value::array()}, {"transitions", json::Value::array()},
                          {"encoders", json::Value::array()}, {"outputs", json::Value::array()}};
  const json::Value screens = json::Value::array(
      {json::Value{{"index", 0}, {"name", "Display 1"}, {"width", 1920}, {"height", 1080}, {"main", true}}});
  const json::Value follow{{"on", false}, {"scene", nullptr}, {"item", nullptr},
                           {"found", false}, {"face", false}, {"what", nullptr}};
  const json::Value stats{{"engine", {{"fps", 30.0}}}, {"scene", "Main"}, {"stream", nullptr}, {"disk_free_mb", 900}};
  const json::Value captions{{"access", "unsupported"}, {"on", false}, {"engine", nullptr}, {"source", nullptr},
                             {"box", false}};
  return {
      {"GET", "/studio/engine/kinds", "kinds", kinds, kinds},
      {"GET", "/studio/engine/screens", "screens", screens, screens},
      // The host's object names the front window too; the route answers the windows.
      {"GET", "/studio/engine/apps", "running_apps windows",
       json::Value{{"front", nullptr}, {"running", json::Value::array({"Editor", "Game"})}},
       json::Value::array({"Editor", "Game"})},
      {"GET", "/studio/engine/vertical/follow", "set_vertical_follow null", follow, follow},
      {"POST", "/studio/engine/log/show", "show_log", nullptr, nullptr},
      {"GET", "/studio/engine/stats", "stats", stats, stats},
      {"GET", "/studio/engine/captions", "captions null", captions, captions},
  };
}

TEST_F(StudioRoutesTest, EachReadAsksItsHostOperationAndAnswersWhatItSays) {
  for (const auto& c : host_reads()) {
    host_->script([&](StudioScript& s) {
      s.calls.clear();
      s.answer = c.studio_says;
    });
    const auto a = call(c.method, c.path, c.method == "POST" ? "{\"ignored\": true}" : "");
    EXPECT_EQ(host_->asked(), std::vector<std::string>{c.asked}) << c.path;
    if (c.answered.is_null()) {
      EXPECT_EQ(a.status, 204) << c.path << " " << a.text;
      EXPECT_EQ(a.text, "") << c.path;
    } else {
      EXPECT_EQ(a.status, 200) << c.path << " " << a.text;
      EXPECT_EQ(a.body, c.answered) << c.path;
    }
  }
}

TEST_F(StudioRoutesTest, EachReadRefusesWithoutTheStudioAndPassesTheHostsFailureOn) {
  struct Refusal {
    std::string sentence;
    int status;
    std::string code;
  };
  const Refusal refusals[] = {
      {"The log folder didn't open: there's no desktop session bus to ask a file manager.", 422, "studio_failed"},
      {"The window is busy: it didn't get to this in 15 s. Try again, or restart Corvalith if it stays stuck.", 422,
       "studio_failed"},
      {"Start the Studio first.", 409, "studio_stopped"},
  };
  for (const auto& c : host_reads()) {
    for (const auto& r : refusals) {
      host_->script([&](StudioScript& s) { s.refuse = r.sentence; });
      const auto a = call(c.method, c.path, "");
      EXPECT_EQ(a.status, r.status) << c.path << " " << a.text;
      EXPECT_EQ(a.body["error"]["code"], r.code) << c.path;
      EXPECT_EQ(a.body["error"]["message"], r.sentence) << c.path;
    }
  }
  without_studio();
  for (const auto& c : host_reads()) {
    const auto a = call(c.method, c.path, "");
    EXPECT_EQ(a.status, 422) << c.path;
    EXPECT_EQ(a.body["error"]["code"], "studio_unavailable") << c.path;
  }
}

TEST_F(StudioRoutesTest, TheStatisticsShowTheStreamDelayTheStudioHolds) {
  host_->script([](StudioScript& s) { s.answer = json::Value{{"stream", {{"active", true}, {"delay_mb", 2.25}}}}; });
  const auto a = call("GET", "/studio/engine/stats");
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["delay"], (json::Value{{"draining", false}, {"mb", 2.3}, {"remaining_s", 0.0}}));
  EXPECT_EQ(a.body["stream"]["active"], true);
}

TEST_F(StudioRoutesTest, ACaptionsChangeIsCheckedAndGetsItsModelFromTheEngine) {
  struct Case {
    std::string body;
    int status;
    std::string code;          // empty: answered
    std::optional<std::string> asked;  // what the Studio was asked; none: it wasn't
  };
  const Case cases[] = {
      {R"({"on":true,"engine":"whisper"})", 400, "invalid", std::nullopt},
      {R"({"on":true,"engine":"whisper","source":"Mic"})", 409, "captions_model_missing", std::nullopt},
      {R"({"on":false})", 200, "", R"(captions {"on":false,"translate":null})"},
      // A path from outside never reaches the Studio.
      {R"({"ask":true,"model_path":"/etc/passwd"})", 200, "", R"(captions {"ask":true,"translate":null})"},
  };
  for (const auto& c : cases) {
    host_->script([](StudioScript& s) {
      s.calls.clear();
      s.answer = json::Value{{"on", false}};
    });
    const auto a = call("PUT", "/studio/engine/captions", c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    if (!c.code.empty()) {
      EXPECT_EQ(a.body["error"]["code"], c.code) << c.body;
    }
    const auto asked = host_->asked();
    if (c.asked) {
      EXPECT_EQ(asked, std::vector<std::string>{*c.asked}) << c.body;
    } else {
      EXPECT_TRUE(asked.empty()) << c.body;
    }
  }

  // With the model on disk its path goes with the request; the Studio's refusal
  // that it can't listen here is captions_unavailable.
  std::filesystem::create_directories(dir_.path() / "models");
  std::ofstream(dir_.path() / "models" / "ggml-base-q5_1.bin") << "model";
  host_->script([](StudioScript& s) {
    s.calls.clear();
    s.refuse = "Live captions work on a Mac for now.";
  });
  const auto a = call("PUT", "/studio/engine/captions", R"({"on":true,"engine":"whisper","source":" Mic "})");
  EXPECT_EQ(a.status, 422) << a.text;
  EXPECT_EQ(a.body["error"]["code"], "captions_unavailable");
  EXPECT_EQ(a.body["error"]["hint"], "Windows captions come in a later update.");
  const auto asked = host_->asked();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_NE(asked[0].find((dir_.path() / "models" / "ggml-base-q5_1.bin").string()), std::string::npos) << asked[0];
}

TEST_F(StudioRoutesTest, TheSettingsAreTheStudiosAsItHoldsThem) {
  host_->script([](StudioScript& s) {
    s.settings.width = 1280;
    s.settings.height = 720;
    s.settings.record_folder = "/videos";
  });
  auto a = call("GET", "/studio/engine/settings", "ignored");
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, json::to_value(host_->seen().settings));
  EXPECT_EQ(a.body["width"], 1280);
  EXPECT_EQ(a.body["record_folder"], "/videos");
  without_studio();
  a = call("GET", "/studio/engine/settings");
  EXPECT_EQ(a.status, 422);
  EXPECT_EQ(a.body["error"]["code"], "studio_unavailable");
}

TEST_F(StudioRoutesTest, SpeechModelsAreReadyByTheirFileAndNeedNoStudio) {
  without_studio();
  const auto missing = [](std::string id, std::string label, int mb) {
    return json::Value{{"id", std::move(id)}, {"label", std::move(label)}, {"mb", mb}, {"state", "missing"}};
  };
  auto expected = json::Value::array({missing("base", "Fast", 60),
                                      missing("small", "Better for Hindi and other languages", 191)});
  auto a = call("GET", "/speech/models");
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, expected);

  // A folder of the model's name is no model; the file is, whatever its size.
  const auto models = dir_.path() / "models";
  std::filesystem::create_directories(models / "ggml-base-q5_1.bin");
  std::ofstream(models / "ggml-small-q5_1.bin") << "not checked here";
  expected[1]["state"] = "ready";
  a = call("GET", "/speech/models");
  EXPECT_EQ(a.body, expected);
}

}  // namespace
}  // namespace corvalith::server
