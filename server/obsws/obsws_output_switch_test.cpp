// The stream requests through the show: in-process for each place the show can
// stand, and over a real obs-websocket session with obs-websocket-js.
#include "server/obsws/obsws_output_switch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "base/json/json.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/remote_control/obsws_settings_ops.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "engine/testing/manual_clock.hpp"
#include "obs/testing/real_obs.hpp"
#include "server/obsws/obsws_requests.hpp"
#include "server/obsws/obsws_server.hpp"
#include "server/testing/peers.hpp"
#include "show/sequence/show_end.hpp"
#include "show/testing/show_testing.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::server {
namespace {

using core::ShowStage;

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

// A Studio whose statistics and stream status follow its stream, as the desktop's do.
class StreamStage : public show::testing::StageHost {
 public:
  using StageHost::StageHost;
  // Gives `stream` with its `active` flag and nothing else; kinds such as "record" are missing and
  // so read as off.
  studio::HostTask<json::Value> stats() override { co_return json::Value{{"stream", {{"active", streaming()}}}}; }
  // Null while nothing streams, so obsws_stream_is_on goes on to the show's stage; any other value
  // would count as a running stream.
  studio::HostTask<json::Value> group_status() override {
    if (!streaming()) co_return nullptr;
    co_return json::Value{{"active", true}};
  }
  // Follows `live_output` and not streaming(), so a test can have a stream without a live output.
  // Having a value at all counts as on.
  std::optional<studio::HostOutputStats> output_stats() const override {
    if (!live_output) return std::nullopt;
    return studio::HostOutputStats{.seconds = 4, .megabytes = 1};
  }
  async::Task<void> stop_output_workers() override {
    ++workers_stopped;
    co_return;
  }
  std::atomic<bool> live_output{false};
  std::atomic<int> workers_stopped{0};
};

// A show fixture whose engine has a StreamStage as its host and a bare config. Tests put the show
// somewhere, send a request with `ask`, then look at the answer, the show's state and the host's
// stream.
class ObswsStream : public show::testing::ShowFixture {
 protected:
  // The manual clock is in place before the base SetUp runs; the host, address, key and config go
  // onto engine_ after it.
  void SetUp() override {
    clock_ = std::make_shared<engine::testing::ManualClock>();
    ShowFixture::SetUp();
    host_ = std::make_shared<StreamStage>(show::testing::kShowCollection);
    engine::set_studio_host(*engine_, host_);
    engine_->golive().ingest_address.set(std::string("rtmp://127.0.0.1:1935/live"));
    ASSERT_TRUE(engine_->secrets().set(engine::kIngestKeyEntry, "sk_main").has_value());
    configure(bare());
  }
  void TearDown() override { engine::engine_shutdown(*engine_); }
  // Nothing in this config makes a show, so StartStream with no show running starts just the
  // stream. A test adds a field such as countdown_s to get a show.
  static core::ShowConfig bare() {
    core::ShowConfig c;
    c.discord = false;
    c.alerts_on = false;
    c.bot_on = false;
    c.stop_delay_s = 0;
    return c;
  }
  // Sends a request without data and flattens the reply to code, comment and data. An absent
  // comment or data stays absent, so comparing the whole value also catches one that shouldn't be
  // there.
  json::Value ask(std::string_view type) {
    auto r = run(obsws_run_request(engine_, json::Value{{"requestType", std::string(type)}}));
    json::Value out{{"code", r["requestStatus"]["code"]}};
    if (r["requestStatus"].contains("comment")) out["comment"] = r["requestStatus"]["comment"];
    if (r.contains("responseData")) out["data"] = r["responseData"];
    return out;
  }
  std::shared_ptr<StreamStage> host_;
};

// Each row puts the show (and the Studio's stream) somewhere, sends one request
// and looks at the answer and where the show and the stream are after it.
TEST_F(ObswsStream, TheStreamRequestsMoveTheShowOnFromWhereItStands) {
  struct Case {
    const char* name;
    std::optional<ShowStage> stage;  // none: no show
    bool ending, streaming;
    std::string_view request, want;
    ShowStage stage_after;
    bool streaming_after;
  };
  // StartStream during PreShow or Countdown cuts to Live and leaves the stream as it was; on a
  // Live show without a stream it starts the stream. ToggleStream in the countdown answers false
  // although nothing streams: the stage alone counts as on, so the toggle is a stop and ends the
  // show. While the show is ending, a stop is accepted and changes neither stage nor stream, and a
  // start is refused with 702.
  const Case cases[] = {
      {"idle, streaming", std::nullopt, false, true, "StartStream",
       R"({"code":500,"comment":"The output is already running."})", ShowStage::Idle, true},
      {"ending", ShowStage::Live, true, false, "StartStream",
       R"({"code":702,"comment":"The show is ending. Wait a moment and try again."})", ShowStage::Live, false},
      {"ending", ShowStage::Live, true, true, "StopStream", R"({"code":100})", ShowStage::Live, true},
      {"starting", ShowStage::Starting, false, false, "StartStream", R"({"code":100})", ShowStage::Starting, false},
      {"pre-show", ShowStage::PreShow, false, false, "StartStream", R"({"code":100})", ShowStage::Live, false},
      {"countdown", ShowStage::Countdown, false, false, "StartStream", R"({"code":100})", ShowStage::Live, false},
      {"live, not streaming", ShowStage::Live, false, false, "StartStream", R"({"code":100})", ShowStage::Live, true},
      {"countdown", ShowStage::Countdown, false, false, "ToggleStream", R"({"code":100,"data":{"outputActive":false}})",
       ShowStage::Idle, false},
      {"live", ShowStage::Live, false, true, "StopStream", R"({"code":100})", ShowStage::Idle, false},
      {"nothing", std::nullopt, false, false, "StopStream", R"({"code":501,"comment":"The output is not running."})",
       ShowStage::Idle, false},
  };
  for (const auto& c : cases) {
    // The rows share one engine, so what the row before left of its show is cleared first.
    engine_->show().with([](engine::ShowState& s) { s = engine::ShowState{}; });
    if (c.streaming != host_->streaming()) {
      ASSERT_TRUE(run(engine::studio_set_streaming(*engine_, c.streaming)).has_value()) << c.name;
    }
    if (c.stage) put_show(*c.stage, "Live");
    // Set after put_show, so that the row's flag has the last word.
    engine_->show().with([&](engine::ShowState& s) { s.ending = c.ending; });
    EXPECT_EQ(ask(c.request), parse(c.want)) << c.name << ": " << c.request;
    EXPECT_EQ(state().stage, c.stage_after) << c.name << ": " << c.request;
    EXPECT_EQ(host_->streaming(), c.streaming_after) << c.name << ": " << c.request;
  }
}

TEST_F(ObswsStream, AStartDuringTheEncoderBenchmarkIsRefusedAndAStopIsNot) {
  // A running benchmark in this record is what makes the starts below refuse.
  engine_->studio().auto_config().update(
      [](engine::AutoConfigRecord& r) { r.state = engine::BenchmarkRunning{.job_id = "b1"}; });
  const auto refused = parse(R"({"code":702,"comment":"An encoder benchmark is running."})");
  for (const auto* request : {"StartStream", "StartRecord", "StartReplayBuffer", "StartVirtualCam"}) {
    EXPECT_EQ(ask(request), refused) << request;
  }
  EXPECT_FALSE(host_->streaming());
  EXPECT_EQ(state().stage, ShowStage::Idle);
  // With a show set up the request starts the show, which refuses the same way.
  auto show = bare();
  show.countdown_s = 5;
  configure(show);
  EXPECT_EQ(ask("StartStream"), refused);
  EXPECT_EQ(state().stage, ShowStage::Idle);
  configure(bare());
  // A live show whose stream went down isn't put back on air either.
  put_show(ShowStage::Live, "Live");
  EXPECT_EQ(ask("StartStream"), refused);
  EXPECT_FALSE(host_->streaming());
  // The benchmark is cleared for a moment because the stream couldn't be started under it, then
  // set again so that the stop meets both.
  engine_->studio().auto_config().update([](engine::AutoConfigRecord& r) { r.state = std::monostate{}; });
  ASSERT_TRUE(run(engine::studio_set_streaming(*engine_, true)).has_value());
  engine_->studio().auto_config().update(
      [](engine::AutoConfigRecord& r) { r.state = engine::BenchmarkRunning{.job_id = "b2"}; });
  EXPECT_EQ(ask("StopStream"), parse(R"({"code":100})"));
  EXPECT_FALSE(host_->streaming());
}

// The output workers are told to stop only after a stop that succeeded while
// a stream output was live.
TEST_F(ObswsStream, AStopOfALiveOutputStopsItsWorkersAfterwards) {
  struct Case {
    const char* name;
    bool live_output, streaming;
    std::string_view want;
    int stopped;
  };
  // The second row streams, so the stop succeeds, but `output_stats` is empty beforehand and no
  // worker is told to stop. In the third the live output must be off too, as it alone would count
  // as a running stream.
  const Case cases[] = {
      {"live output", true, true, R"({"code":100})", 1},
      {"no live output", false, true, R"({"code":100})", 0},
      {"nothing runs", false, false, R"({"code":501,"comment":"The output is not running."})", 0},
  };
  for (const auto& c : cases) {
    engine_->show().with([](engine::ShowState& s) { s = engine::ShowState{}; });
    if (c.streaming != host_->streaming()) {
      ASSERT_TRUE(run(engine::studio_set_streaming(*engine_, c.streaming)).has_value()) << c.name;
    }
    host_->live_output = c.live_output;
    // The host is shared by the rows, so the count starts again from 0.
    host_->workers_stopped = 0;
    EXPECT_EQ(ask("StopStream"), parse(c.want)) << c.name;
    // The request waits for stop_output_workers before it answers, so the count can be read at
    // once.
    EXPECT_EQ(host_->workers_stopped, c.stopped) << c.name;
  }
}

// The show started by a request keeps its stream while the ending's delayed
// stop waits; a stop then ends the stream at once.
TEST_F(ObswsStream, AStopHurriesTheDelayedStopAfterTheShow) {
  auto config = bare();
  // The countdown makes it a show, and stop_stream with a 30-second delay leaves a stop waiting
  // after the end.
  config.countdown_s = 10;
  config.stop_stream = true;
  config.stop_delay_s = 30;
  configure(config);
  EXPECT_EQ(ask("StartStream"), parse(R"({"code":100})"));
  ASSERT_EQ(state().stage, ShowStage::Countdown);
  EXPECT_TRUE(host_->streaming());
  ASSERT_TRUE(run(show::end_show(engine_, false, std::nullopt)).has_value());
  // Kept before the toggle, since the request may drop the task from the state while the last
  // check still needs it.
  const auto waiting = state().stop_task;
  ASSERT_TRUE(waiting && state().stop_pending);
  EXPECT_EQ(ask("ToggleStream"), parse(R"({"code":100,"data":{"outputActive":false}})"));
  EXPECT_FALSE(host_->streaming());
  EXPECT_EQ(state().stage, ShowStage::Idle);
  // Ten seconds is less than the 30-second delay, so a task that slept it through would fail here.
  EXPECT_TRUE(waiting->wait_until_finished(std::chrono::seconds(10)));
}

TEST_F(ObswsStream, AClientStartsTheStreamOrTheShowOverTheWire) {
  const std::string modules = testing::node_modules();
  ASSERT_FALSE(modules.empty());
  const auto port = obs::testing::free_port();
  auto made = run(engine::update_obsws_settings(*engine_, {.enabled = true, .port = port}));
  // `made` is a result holding an optional password: both levels must be there before `**made` is
  // read below.
  ASSERT_TRUE(made && *made);
  run(obsws_supervisor(engine_));
  // The client may connect as soon as it runs, so the listener has to be up first.
  run(wait_for_obsws_listener(engine_));
  auto calls = [&](std::initializer_list<std::string_view> types) {
    json::Value list = json::Value::array();
    for (auto t : types) list.push_back(json::Value{{"type", std::string(t)}});
    const json::Value opts{{"url", "ws://127.0.0.1:" + std::to_string(port)}, {"password", **made},
                           {"mode", "calls"}, {"calls", list}};
    // The options stand in single quotes in a shell command, so none of their values may contain
    // one.
    const auto out = testing::run_command("NODE_PATH='" + modules + "' node '" + testing::node_script("obsws_js.js") +
                                          "' '" + json::value_to_text(opts) + "'");
    auto v = json::parse_value(out.output);
    EXPECT_TRUE(v && v->contains("results")) << out.output;
    // Unreadable output gives an empty list, which the size or value checks after each call then
    // fail.
    return v && v->contains("results") ? (*v)["results"] : json::Value::array();
  };

  auto config = bare();
  config.live_scene = "Live";  // a live scene alone is no show
  configure(config);
  auto r = calls({"StopStream", "StartStream", "GetStreamStatus", "StartStream", "ToggleStream"});
  ASSERT_EQ(r.size(), 5u) << json::value_to_text(r);
  EXPECT_EQ(r[0], parse(R"({"code":501,"comment":"The output is not running."})"));
  EXPECT_EQ(r[1], parse(R"({"code":100})"));
  EXPECT_EQ(r[2]["data"]["outputActive"], true);
  EXPECT_EQ(r[3], parse(R"({"code":500,"comment":"The output is already running."})"));
  EXPECT_EQ(r[4], parse(R"({"code":100,"data":{"outputActive":false}})"));
  EXPECT_FALSE(host_->streaming());
  // No session means that just the stream was started and no show.
  EXPECT_EQ(state().session, std::nullopt);

  config.countdown_s = 10;
  configure(config);
  r = calls({"StartStream"});
  EXPECT_EQ(r, parse(R"([{"code":100}])"));
  EXPECT_EQ(state().stage, ShowStage::Countdown);
  EXPECT_TRUE(host_->streaming());  // the show goes live with its stream
  // This start is refused, unlike the countdown row in the table, because here the stream is
  // already active. The stop then ends the show and the stream together.
  r = calls({"StartStream", "StopStream"});
  EXPECT_EQ(r, parse(R"([{"code":500,"comment":"The output is already running."},{"code":100}])"));
  EXPECT_EQ(state().stage, ShowStage::Idle);
  ASSERT_TRUE(state().session);
  EXPECT_EQ(state().session->phase, core::SessionPhase::Ended);
  EXPECT_FALSE(host_->streaming());
}

}  // namespace
}  // namespace corvalith::server
