/*
 * Sends requests through the fixture's `ask` and compares the answers, mostly whole, with the
 * expected JSON, then checks what reached the Studio behind `studio_`. The rows of a table share
 * that Studio and run in order, so an earlier row sets up the state a later one relies on. Moving
 * or removing a row can change the answers after it.
 */
#include "server/obsws/obsws_studio_requests.hpp"

#include <gtest/gtest.h>

#include "engine/obsws/obsws_names.hpp"
#include "server/obsws/obsws_request_testing.hpp"

namespace corvalith::server {
namespace {

using ObswsStudioRequests = testing::ObswsRequestTest;
using testing::parse;

// With three scenes, the last one, Outro, comes first in the list and carries index 2.
TEST_F(ObswsStudioRequests, ScenesAreListedLastFirstAndResolvedByNameBeforeUuid) {
  const auto list = ask("GetSceneList")["data"];
  EXPECT_EQ(list["currentProgramSceneName"], "Intro");
  EXPECT_EQ(list["currentPreviewSceneName"], nullptr);
  ASSERT_EQ(list["scenes"].size(), 3u);
  EXPECT_EQ(list["scenes"][0], parse(R"({"sceneIndex":2,"sceneName":"Outro","sceneUuid":")" +
                                     engine::uuid_from_name("Outro") + R"("})"));
  struct Case { std::string type, data, want; };
  const std::string live_uuid = engine::uuid_from_name("Live");
  // The first row makes Outro the program scene, and its bogus uuid shows that the name wins. A
  // number as sceneName gives 300 where a scene is looked up but 401 in CreateScene, which insists
  // on a text. "  Live " has to be tried before Live is removed, or it would no longer be a
  // duplicate.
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
  // Still the scene set by the first row: none of the refused switches after it took effect.
  EXPECT_EQ(studio_->current, "Outro");
  // Live was removed by its uuid, and the trimmed "live" was added at the end.
  EXPECT_EQ(studio_->scenes, (std::vector<std::string>{"Intro", "Outro", "live"}));
  EXPECT_EQ(ask("GetCurrentProgramScene")["data"]["currentProgramSceneUuid"], engine::uuid_from_name("Outro"));
}

TEST_F(ObswsStudioRequests, TheRecordingIsDrivenAndReportedFromTheStudio) {
  struct Case { std::string_view type, want; };
  // The two 501 answers differ in wording because the stop is refused by the output switch and the
  // pause by the recording handler's own check. The toggle follows a pause, hence outputPaused
  // false.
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
  // The closing ToggleRecord left the recording on, which the chapter requests below need;
  // otherwise they would get 501.
  EXPECT_TRUE(studio_->recording);
  // A name that isn't a text is no name; one over 100 characters is refused.
  EXPECT_EQ(ask("CreateRecordChapter", R"({"chapterName":5})"), parse(R"({"code":100})"));
  EXPECT_EQ(ask("CreateRecordChapter", R"({"chapterName":")" + std::string(101, 'a') + R"("})"),
            parse(R"({"code":702,"comment":"name: up to 100 characters, or empty for a number."})"));
  // One empty entry, from the numeric name; the 101-character name never arrived.
  EXPECT_EQ(studio_->chapters, std::vector<std::string>{""});
  const auto stats = ask("GetStats")["data"];
  EXPECT_EQ(stats["renderSkippedFrames"], 2);
  // Compared as text so that a whole frame rate must still be written with its decimal.
  EXPECT_EQ(json::value_to_text(stats["activeFps"]), "30.0");
}

TEST_F(ObswsStudioRequests, StudioFailuresKeepTheirSentence) {
  // The expected comment shows the tidying: the "name: " prefix is dropped, the first letter
  // raised and a full stop added.
  studio_->refuse = "name: no scene like that";
  EXPECT_EQ(ask("GetSceneList"), parse(R"({"code":702,"comment":"No scene like that."})"));
  // A request whose Studio part isn't built says so, and never succeeds.
  EXPECT_EQ(ask("GetSceneCollectionList"), parse(R"({"code":702,"comment":"That part of the Studio isn't here yet."})"));
}

}  // namespace
}  // namespace corvalith::server
