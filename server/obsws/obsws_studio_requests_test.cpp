#include "server/obsws/obsws_studio_requests.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "engine/testing/test_engine.hpp"
#include "server/testing/fake_studio.hpp"
#include "server/obsws/obsws_requests.hpp"

namespace corvalith::server {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

class ObswsStudioRequests : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::set_studio_host(*engine_, studio_);
  }
  // The status and data of one request.
  json::Value ask(std::string_view type, std::string_view data = "{}") {
    auto r = run(obsws_run_request(engine_, json::Value{{"requestType", std::string(type)}, {"requestData", parse(data)}}));
    json::Value out{{"code", r["requestStatus"]["code"]}};
    if (r["requestStatus"].contains("comment")) out["comment"] = r["requestStatus"]["comment"];
    if (r.contains("responseData")) out["data"] = r["responseData"];
    return out;
  }
  std::shared_ptr<testing::FakeStudio> studio_ = std::make_shared<testing::FakeStudio>();
};

TEST_F(ObswsStudioRequests, ScenesAreListedLastFirstAndResolvedByNameBeforeUuid) {
  const auto list = ask("GetSceneList")["data"];
  EXPECT_EQ(list["currentProgramSceneName"], "Intro");
  EXPECT_EQ(list["currentPreviewSceneName"], nullptr);
  ASSERT_EQ(list["scenes"].size(), 3u);
  EXPECT_EQ(list["scenes"][0], parse(R"({"sceneIndex":2,"sceneName":"Outro","sceneUuid":")" +
                                     engine::uuid_from_name("Outro") + R"("})"));
  struct Case { std::string type, data, want; };
  const std::string live_uuid = engine::uuid_from_name("Live");
  const Case cases[] = {
      {"SetCurrentProgramScene", R"({"sceneName":"Outro","sceneUuid":"whatever"})", R"({"code":100})"},
      {"SetCurrentProgramScene", R"({"sceneName":"live"})", R"({"code":600,"comment":"No scene was found by that name."})"},
      {"SetCurrentProgramScene", R"({"sceneUuid":"nope"})", R"({"code":600,"comment":"No scene was found by that uuid."})"},
      {"SetCurrentProgramScene", R"({"sceneName":5})", R"({"code":300,"comment":"Your request needs `sceneName` or `sceneUuid`."})"},
      {"GetCurrentPreviewScene", "{}", R"({"code":506,"comment":"Studio mode is not active."})"},
      {"SetCurrentPreviewScene", "{}", R"({"code":506,"comment":"Studio mode is not active."})"},
      {"CreateScene", "{}", R"({"code":300,"comment":"Your request is missing the `sceneName` field."})"},
      {"CreateScene", R"({"sceneName":7})", R"({"code":401,"comment":"`sceneName` must be a string."})"},
      {"CreateScene", R"({"sceneName":"  Live "})", R"({"code":702,"comment":"A scene with that name already exists."})"},
      {"CreateScene", R"({"sceneName":" live "})",
       R"({"code":100,"data":{"sceneUuid":")" + engine::uuid_from_name("live") + R"("}})"},
      {"RemoveScene", R"({"sceneUuid":")" + live_uuid + R"("})", R"({"code":100})"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.type, c.data), parse(c.want)) << c.type << " " << c.data;
  EXPECT_EQ(studio_->current, "Outro");
  EXPECT_EQ(studio_->scenes, (std::vector<std::string>{"Intro", "Outro", "live"}));
  EXPECT_EQ(ask("GetCurrentProgramScene")["data"]["currentProgramSceneUuid"], engine::uuid_from_name("Outro"));
}

TEST_F(ObswsStudioRequests, TheRecordingIsDrivenAndReportedFromTheStudio) {
  struct Case { std::string_view type, want; };
  const Case cases[] = {
      {"StopRecord", R"({"code":501,"comment":"The output is not running."})"},
      {"PauseRecord", R"({"code":501,"comment":"The record output is not running."})"},
      {"StartRecord", R"({"code":100})"},
      {"StartRecord", R"({"code":500,"comment":"The output is already running."})"},
      {"ResumeRecord", R"({"code":503,"comment":"The record output is not paused."})"},
      {"PauseRecord", R"({"code":100})"},
      {"PauseRecord", R"({"code":502,"comment":"The record output is already paused."})"},
      {"ToggleRecordPause", R"({"code":100,"data":{"outputPaused":false}})"},
      {"GetRecordStatus",
       R"({"code":100,"data":{"outputActive":true,"outputBytes":1000,"outputDuration":3725500,"outputPaused":false,"outputTimecode":"01:02:05.500"}})"},
      {"StopRecord", R"({"code":100,"data":{"outputPath":"/rec/take.mkv"}})"},
      {"ToggleRecord", R"({"code":100,"data":{"outputActive":true}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.type), parse(c.want)) << c.type;
  EXPECT_TRUE(studio_->recording);
  const auto stats = ask("GetStats")["data"];
  EXPECT_EQ(stats["renderSkippedFrames"], 2);
  EXPECT_EQ(json::value_to_text(stats["activeFps"]), "30.0");
}

TEST_F(ObswsStudioRequests, StudioFailuresKeepTheirSentence) {
  studio_->refuse = "name: no scene like that";
  EXPECT_EQ(ask("GetSceneList"), parse(R"({"code":702,"comment":"No scene like that."})"));
  // A request whose Studio part isn't built says so, and never succeeds.
  EXPECT_EQ(ask("GetSourceFilterList", R"({"sourceName":"Fill"})"), parse(R"({"code":702,"comment":"That part of the Studio isn't here yet."})"));
}

}  // namespace
}  // namespace corvalith::server
