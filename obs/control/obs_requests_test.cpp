#include "obs/control/obs_requests.hpp"

#include <gtest/gtest.h>

#include <map>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/testing/run_task.hpp"
#include "obs/aitum/aitum_vertical.hpp"
#include "obs/control/obs_stats.hpp"
#include "obs/control/obs_stream_service.hpp"
#include "obs/testing/fake_obs.hpp"
#include "obs/theme/old_widgets.hpp"

namespace corvalith::obs {
namespace {

using testing::FakeObs;
using testing::FakeReply;

json::Value parse(std::string_view text) { return *json::parse_value(text); }

// OBS's answers by request type (for vendor requests, by the vendor's request type).
class ScriptedObs {
 public:
  explicit ScriptedObs(std::map<std::string, FakeReply> answers)
      : answers_(std::move(answers)), obs_([this](const std::string& type, const json::Value& d) {
          const std::string key = type == "CallVendorRequest" ? d["requestType"].get<std::string>() : type;
          auto it = answers_.find(key);
          if (it == answers_.end()) return FakeReply{204, {}};
          if (type != "CallVendorRequest" || it->second.code != 100) return it->second;
          FakeReply wrapped;
          wrapped.data["responseData"] = it->second.data;
          return wrapped;
        }) {}
  ObsClient open() { return std::move(*runner.run(obs_open_client("127.0.0.1", obs_.port(), std::nullopt))); }
  std::vector<std::string> requests() const { return obs_.requests(); }
  base::testing::TaskRunner runner;

 private:
  std::map<std::string, FakeReply> answers_;
  FakeObs obs_;
};

TEST(ObsRequestsTest, ListsScenesFromOBSsTopSceneDown) {
  ScriptedObs obs({{"GetSceneList", {100, parse(R"({"currentProgramSceneName":"B","scenes":[
                       {"sceneName":"A","sceneIndex":0},{"sceneName":"C","sceneIndex":2},{"sceneName":"B","sceneIndex":1}]})")}},
                   {"GetSceneItemList", {100, parse(R"({"sceneItems":[]})")}}});
  auto client = obs.open();
  auto scenes = obs.runner.run(obs_list_scenes(client));
  ASSERT_TRUE(scenes.has_value());
  EXPECT_EQ(scenes->current, "B");
  std::vector<std::string> names;
  for (const auto& s : scenes->scenes) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(obs.runner.run(obs_program_scene(client))->names, names);
  // Empty scenes ask for no item's state.
  const auto sent = obs.requests();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "GetSceneItemEnabled"), 0);
}

TEST(ObsRequestsTest, StartingAndStoppingTakeTheWantedStateAsDone) {
  struct Case {
    const char* request;
    std::uint16_t status;
    ObsResult<void> want;
  };
  const std::vector<Case> cases = {
      {"StartStream", 500, {}},
      {"StartStream", 604, std::unexpected(ObsError(obs_error::Other{std::string(kNowhereToStream)}))},
      {"StartStream", 606, std::unexpected(ObsError(obs_error::Other{std::string(kNowhereToStream)}))},
      {"StartStream", 702, std::unexpected(ObsError(obs_error::Other{"API error: RequestProcessingFailed"}))},
      {"StopStream", 501, {}},
      {"StopStream", 600, std::unexpected(ObsError(obs_error::Other{"API error: ResourceNotFound"}))},
  };
  for (const auto& c : cases) {
    ScriptedObs obs({{c.request, {c.status, {}}}});
    auto client = obs.open();
    const bool start = std::string_view(c.request) == "StartStream";
    EXPECT_EQ(obs.runner.run(start ? obs_start_stream(client) : obs_stop_stream(client)), c.want)
        << c.request << " " << c.status;
  }
}

TEST(ObsRequestsTest, WritingTheStreamServiceWhileOBSStreamsIsRefusedInPlainWords) {
  ScriptedObs obs({{"SetStreamServiceSettings", {500, {}}},
                   {"GetStreamServiceSettings", {100, parse(R"({"streamServiceSettings":{}})")}}});
  auto client = obs.open();
  EXPECT_EQ(obs.runner.run(obs_set_stream_service(client, custom_rtmp_service_settings("rtmp://x/y", "k"))),
            ObsResult<void>(std::unexpected(ObsError(obs_error::Other{std::string(kStreamingNow)}))));
  auto read = obs.runner.run(obs_get_stream_service(client));
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(std::holds_alternative<obs_error::Other>(read.error()));
}

const char* kStats = R"({"cpuUsage":1.5,"memoryUsage":200,"availableDiskSpace":1000,"activeFps":60,
  "averageFrameRenderTime":2.5,"renderSkippedFrames":1,"renderTotalFrames":100,"outputSkippedFrames":0,
  "outputTotalFrames":90,"webSocketSessionIncomingMessages":3,"webSocketSessionOutgoingMessages":4,"extra":true})";

TEST(ObsRequestsTest, AStatsSampleIsReadStrictlyAndARefusedStreamStatusReadsIdle) {
  ScriptedObs obs({{"GetStats", {100, parse(kStats)}}, {"GetStreamStatus", {702, {}}}});
  auto client = obs.open();
  auto stats = obs.runner.run(obs_get_stats(client, 0));
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(stats->at, 0u);
  EXPECT_EQ(stats->active_fps, 60.0);
  EXPECT_EQ(stats->render_total_frames, 100u);
  EXPECT_EQ(stats->stream_bytes, 0u);
  EXPECT_FALSE(stats->stream_active);

  for (const char* change : {R"({"webSocketSessionOutgoingMessages":null})", R"({"renderSkippedFrames":4294967296})",
                             R"({"cpuUsage":"high"})"}) {
    auto bad = parse(kStats);
    bad.merge_patch(parse(change));
    ScriptedObs broken({{"GetStats", {100, bad}}});
    auto c = broken.open();
    auto got = broken.runner.run(obs_get_stats(c, 7));
    ASSERT_FALSE(got.has_value()) << change;
    EXPECT_TRUE(std::holds_alternative<obs_error::Other>(got.error()));
  }
}

TEST(ObsRequestsTest, AitumVerticalAnswersAreReadAsThePluginMeansThem) {
  struct Case {
    FakeReply status;
    std::optional<bool> want;
  };
  const std::vector<Case> cases = {
      {{100, parse(R"({"success":true,"streaming":true})")}, true},
      {{100, parse(R"({"success":true})")}, false},
      {{100, parse(R"({"success":false,"streaming":true})")}, std::nullopt},
      {{604, {}}, std::nullopt},
  };
  for (const auto& c : cases) {
    ScriptedObs obs({{"status", c.status}});
    auto client = obs.open();
    EXPECT_EQ(obs.runner.run(aitum_vertical_status(client)), c.want);
  }
  // The key goes only after the server was taken.
  ScriptedObs refuses({{"update_stream_server", {100, parse(R"({})")}}});
  auto client = refuses.open();
  EXPECT_EQ(refuses.runner.run(aitum_vertical_set_stream(client, "rtmp://x", "k")),
            ObsResult<void>(std::unexpected(ObsError(obs_error::Other{std::string(kAitumRefused)}))));
  EXPECT_EQ(refuses.requests(), std::vector<std::string>{"CallVendorRequest"});
}

TEST(ObsRequestsTest, FindsOldWidgetsAndEveryPlaceThatShowsThem) {
  ScriptedObs obs({
      {"GetInputList", {100, parse(R"({"inputs":[{"inputName":"Alerts"},{"inputName":"Own"},{"inputName":"Chat"}]})")}},
      {"GetInputSettings", {100, parse(R"({"inputSettings":{"url":"https://Streamlabs.com:443/alert-box"}})")}},
      {"GetSceneList", {100, parse(R"({"scenes":[{"sceneName":"Main","sceneIndex":1},{"sceneName":"BRB","sceneIndex":0}]})")}},
      {"GetSceneItemList", {100, parse(R"({"sceneItems":[{"sourceName":"Alerts","sceneItemId":3},{"sourceName":"Alerts","sceneItemId":4}]})")}},
      {"GetSceneItemEnabled", {100, parse(R"({"sceneItemEnabled":true})")}},
  });
  auto client = obs.open();
  auto widgets = obs.runner.run(obs_old_widgets(client));
  ASSERT_TRUE(widgets.has_value());
  ASSERT_EQ(widgets->size(), 3u);  // every input here answers the same page
  EXPECT_EQ((*widgets)[0].vendor, "Streamlabs");
  EXPECT_EQ((*widgets)[0].placements.size(), 4u);
  EXPECT_EQ((*widgets)[0].placements[2], (WidgetPlacement{"BRB", 3, true}));
  EXPECT_TRUE((*widgets)[1].placements.empty());
}

}  // namespace
}  // namespace corvalith::obs
