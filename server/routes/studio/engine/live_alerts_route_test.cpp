// The live watch over the real server: a mic alert silenced from the API, and
// the health verdict a live pass keeps reaching the Studio statistics.
#include "server/routes/studio/engine/live_alerts_route.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bus/live_bus.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/studio/studio_routes_fixture.hpp"
#include "show/watch/live_watch.hpp"

namespace corvalith::server {
namespace {

// A Studio streaming, whose statistics show a clean minute; every answer is fixed.
class StreamingStudio final : public studio::StudioHost {
 public:
  std::string debug_form() const override { return "streaming Studio"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<json::Value> group_status() override { co_return json::Value{{"active", true}, {"dropped", 0}}; }
  studio::HostTask<json::Value> stats() override {
    co_return json::Value{{"engine", {{"frames", 1800}, {"lagged", 0}, {"cpu", 12.5}}},
                          {"stream", {{"active", true}, {"frames", 1800}, {"bytes", 4'000'000}}}};
  }
};

TEST_F(StudioRoutesTest, SilencingAMicAlertAnswersNoContentAndWithdrawsItOnce) {
  engine_->live_watch().issues.update([](core::LiveWatchState& s) { s.active.insert("mic:muted:Mic"); });
  auto frames = engine_->bus().subscribe_live();
  const auto first = call("POST", "/studio/engine/live-alerts/silence", R"({"id":"mic:muted:Mic"})");
  EXPECT_EQ(first.status, 204) << first.text;
  ASSERT_EQ(frames.pending(), 1U);
  const auto frame = run(frames.recv());
  ASSERT_TRUE(frame);
  EXPECT_EQ(**frame, R"({"data":{"cleared":true,"id":"mic:muted:Mic","level":"warn",)"
                     R"("message":"Silenced for this stream."},"type":"live_alert","v":1})");
  EXPECT_EQ(call("POST", "/studio/engine/live-alerts/silence", R"({"id":"mic:muted:Mic"})").status, 204);
  EXPECT_EQ(frames.pending(), 0U) << "silenced already";

  struct Case {
    std::string body;
    int status;
    std::string message;  // of a refusal; empty: any
  };
  const Case cases[] = {
      {R"({"id":"mic:quiet:Desk"})", 204, ""},
      {R"({"id":"mic:"})", 204, ""},
      {R"({"id":"camera:Cam:black"})", 400, "id: a mic alert (mic:muted:… or mic:quiet:…)."},
      {R"({"id":"MIC:muted:Mic"})", 400, "id: a mic alert (mic:muted:… or mic:quiet:…)."},
      {R"({"id":"mic"})", 400, "id: a mic alert (mic:muted:… or mic:quiet:…)."},
      {"{}", 400, ""},
      {R"({"id":3})", 400, ""},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", "/studio/engine/live-alerts/silence", c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    if (c.status == 400) {
      EXPECT_EQ(code(a), "invalid") << c.body;
      if (!c.message.empty()) {
        EXPECT_EQ(message(a), c.message) << c.body;
      }
    }
  }
  EXPECT_EQ(frames.pending(), 0U) << "nothing standing was silenced";
  EXPECT_TRUE(engine_->live_watch().issues.read([](const core::LiveWatchState& s) {
    return s.silenced.contains("mic:quiet:Desk") && !s.silenced.contains("camera:Cam:black");
  }));
}

TEST_F(StudioRoutesTest, ALivePassPutsTheHealthVerdictIntoTheStatistics) {
  const auto before = call("GET", "/studio/engine/stats");
  EXPECT_EQ(before.status, 200) << before.text;
  EXPECT_FALSE(before.body.contains("health")) << before.text;

  engine::set_studio_host(*engine_, std::make_shared<StreamingStudio>());
  core::ShowConfig config;
  config.watch.on = false;  // the issue pass isn't what this looks at
  engine_->studio().set_show(config);
  show::LiveWatchTask task;
  run(show::live_watch_pass(engine_, task));
  const auto a = call("GET", "/studio/engine/stats");
  EXPECT_EQ(a.status, 200) << a.text;
  ASSERT_TRUE(a.body.contains("health")) << a.text;
  EXPECT_EQ(a.body["health"]["verdict"], "great") << a.text;
  EXPECT_EQ(a.body["health"]["score"], 100) << a.text;
}

}  // namespace
}  // namespace corvalith::server
