/*
 * Runs the live watch against a stage Studio and a clock moved by hand, and checks what reaches
 * the page, the store and the engine's watch records. Tests of the whole pass call pass(), which
 * keeps one LiveWatchTask between calls, so a test can go live and off again; others run the auto
 * quality pass, the issue pass or the reset alone. What the Studio reports is set on the host
 * beforehand, and alerts are read back as JSON text from a bus subscription opened before the step
 * that sends them. The last tests need no engine and check the camera, mic and black-camera rules
 * on plain values.
 */
#include "show/watch/live_watch.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/brb/set_brb.hpp"
#include "show/testing/show_testing.hpp"
#include "show/watch/auto_quality_pass.hpp"
#include "show/watch/issue_pass.hpp"
#include "show/watch/live_alerts.hpp"
#include "store/tables/events/markers.hpp"

namespace corvalith::show {
namespace {

// Two scenes with a camera each and no mic, so no pass waits on the sound meters.
constexpr std::string_view kTwoScenes = R"j({"sources":[
  {"id":"v4l2_input","name":"Cam"},
  {"id":"scene","name":"A","settings":{"items":[{"id":1,"name":"Cam","visible":true}]}},
  {"id":"scene","name":"B","settings":{"items":[{"id":1,"name":"Cam","visible":true}]}}],
  "current_program_scene":"A","current_scene":"A",
  "transitions":[],"current_transition":"Cut"})j";

// The stage's Studio with the live watch's other reads set by the test.
class WatchHost : public testing::StageHost {
 public:
  using StageHost::StageHost;
  // Makes stats() fail before it looks at the statistics document, so a test can put telling
  // figures there and show that they had no effect.
  bool stats_fail = false;
  // A refused change is still recorded in bitrates, which lets a test tell a refused attempt from
  // one that was never made.
  bool bitrate_refused = false;
  std::vector<studio::EngineNotice> notices;
  std::vector<std::uint8_t> bitrates;

  studio::HostTask<json::Value> stats() override {
    if (stats_fail) co_return std::unexpected(std::string("The Studio didn't answer in time."));
    co_return statistics;
  }
  // Hands the list over and leaves it empty, so a notice goes to the first pass that asks and a
  // later pass gets none.
  studio::HostTask<std::vector<studio::EngineNotice>> take_engine_notices() override {
    co_return std::exchange(notices, {});
  }
  json::Value web_sources = json::Value::array();
  // Unlike the engine notices this report isn't emptied by reading: each pass gets the same one
  // until the test changes it. Telling the page only once is therefore left to the watch.
  studio::HostTask<json::Value> take_source_notices() override { co_return web_sources; }
  std::vector<std::pair<std::string, std::uint8_t>> group_bitrates;
  studio::HostTask<json::Value> set_group_bitrate(std::string name, std::uint8_t percent) override {
    group_bitrates.emplace_back(std::move(name), percent);
    co_return json::Value(true);
  }
  studio::HostTask<void> set_stream_bitrate(std::uint8_t percent) override {
    bitrates.push_back(percent);
    if (bitrate_refused) co_return std::unexpected(std::string("The Studio isn't streaming."));
    co_return studio::HostResult<void>{};
  }
};

// The stage starts as a live stream with no dropped or lagged frames, scene A on air and the issue
// pass switched off. Tests of the issues turn it on with configure().
class LiveWatch : public testing::ShowFixture {
 protected:
  // The member initializer of clock has run by now, and GoogleTest calls SetUp only after
  // construction, so the base's SetUp already finds the manual clock in clock_.
  LiveWatch() { clock_ = clock; }
  void SetUp() override {
    ShowFixture::SetUp();
    host = std::make_shared<WatchHost>(kTwoScenes);
    engine::set_studio_host(*engine_, host);
    host->stream = json::Value{{"active", true}, {"dropped", 0}};
    host->statistics = json::Value{{"engine", {{"frames", 600}, {"lagged", 0}}}, {"stream", {{"frames", 600}}}};
    watch_off();
  }
  // The issue pass left out, for the steps before it.
  void watch_off() {
    core::ShowConfig show;
    show.watch.on = false;
    configure(show);
  }
  void pass() { run(live_watch_pass(engine_, task)); }
  // Edits the stage directly instead of going through the engine, so the next pass meets the scene
  // change as one made elsewhere. A failed assertion here ends only this helper, not the test that
  // called it.
  void switch_to(const std::string& scene) {
    ASSERT_TRUE(studio::apply_studio_edit(*host->stage, studio::command::SwitchScene{scene}));
  }
  // Labels of at most 100 markers. A failed read gives an empty list, the same as no markers at
  // all.
  std::vector<std::string> marked() {
    std::vector<std::string> out;
    if (auto all = store::list_markers_since(engine_->store(), 0, 100)) {
      for (const auto& m : *all) out.push_back(m.label);
    }
    return out;
  }
  std::vector<std::string> drain(engine::LiveReceiver& frames) {
    std::vector<std::string> out;
    // Asking for pending frames first keeps recv() from waiting on an empty bus. Each call takes
    // the frames out, so the next drain shows only what was sent since.
    while (frames.pending() > 0) {
      const auto frame = run(frames.recv());
      if (frame) out.push_back(**frame);
    }
    return out;
  }
  // Plain search in the serialized text: a fragment passed here has to match the quoting, the
  // escapes and, where it spans several members, their order.
  static bool has(const std::vector<std::string>& frames, std::string_view text) {
    for (const auto& f : frames) {
      if (f.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::shared_ptr<engine::testing::ManualClock> clock = std::make_shared<engine::testing::ManualClock>();
  std::shared_ptr<WatchHost> host;
  // Kept across pass() calls, since a change is seen by comparing with was_live from the tick
  // before.
  LiveWatchTask task;
};

// Only the JSON boolean true under "active" counts. The text "true", the number 1, a missing
// member, and a status that is an array or a bare true are all not live.
TEST(LiveWatchStatus, OnlyAnActiveTrueIsLive) {
  struct Case {
    std::string_view status;
    bool live;
  };
  constexpr Case kCases[] = {
      {R"({"active":true})", true}, {R"({"active":false})", false},
      {R"({"dropped":3})", false},  {R"({"active":"true"})", false},
      {R"({"active":1})", false},   {R"([true])", false},
      {R"(true)", false},
  };
  for (const auto& c : kCases) {
    auto status = json::parse_value(c.status);
    // Ends the test on a mistyped case before the missing value would be dereferenced below.
    ASSERT_TRUE(status) << c.status;
    EXPECT_EQ(stream_status_live(*status), c.live) << c.status;
  }
  // No status at all, as after a failed read, is not live either.
  EXPECT_FALSE(stream_status_live(std::nullopt));
}

TEST_F(LiveWatch, TheFirstTickAlreadyLiveRunsTheResetAndRatesTheStream) {
  // Leftovers of an earlier stream: an alert still standing and a scene already marked. Since
  // task.was_live starts false, the first live pass is a change and has to clear both.
  engine_->live_watch().issues.update([](core::LiveWatchState& s) { s.active.insert("camera:Cam:black"); });
  engine_->live_watch().last_marked_scene.set("Old");
  auto frames = engine_->bus().subscribe_live();
  pass();
  EXPECT_TRUE(task.was_live);
  const auto sent = drain(frames);
  EXPECT_TRUE(has(sent, R"("id":"camera:Cam:black")")) << "the standing alert is withdrawn";
  EXPECT_TRUE(has(sent, "That's no longer watched."));
  EXPECT_TRUE(engine_->live_watch().issues.read([](const auto& s) { return s.active.empty(); }));
  EXPECT_EQ(engine_->live_watch().last_marked_scene.get(), "A") << "the reset forgot Old, so A is marked";
  EXPECT_TRUE(engine_->live_watch().health_verdict.get().has_value());

  // Losing the Studio ends the live period: the verdict goes with it.
  host->stream = json::Value{{"active", "yes"}};
  // "yes" is text and not the boolean true, so this status ends the live period just as a false
  // would.
  pass();
  EXPECT_FALSE(task.was_live);
  EXPECT_FALSE(engine_->live_watch().health_verdict.get().has_value());
}

// Only the scene marked last is compared, not all the scenes seen: staying on A adds nothing, but
// coming back to A after B is marked again.
TEST_F(LiveWatch, EachSceneChangeIsMarkedOnce) {
  pass();
  pass();
  switch_to("B");
  pass();
  switch_to("A");
  pass();
  EXPECT_EQ(marked(), (std::vector<std::string>{"A", "B", "A"}));

  auto moments = engine_->studio().moments();
  moments.markers = false;
  engine_->studio().set_moments(moments);
  switch_to("B");
  pass();
  // The scene did change to B here, yet the count stays at the three markers from before the
  // setting was turned off.
  EXPECT_EQ(marked().size(), 3U) << "markers off";
}

TEST_F(LiveWatch, AFailedMarkKeepsTheSceneSoItIsNotTriedAgain) {
  // With the table gone the marker can't be stored, but the scene is remembered all the same. The
  // next pass then sees no change and doesn't repeat the failing write every 2 s.
  sql("DROP TABLE markers;");
  pass();
  EXPECT_EQ(engine_->live_watch().last_marked_scene.get(), "A");
}

TEST_F(LiveWatch, FailedStatisticsKeepTheVerdict) {
  pass();
  const auto before = engine_->live_watch().health_verdict.get();
  ASSERT_TRUE(before);
  host->stats_fail = true;
  // Against the first sample these figures are bad: frames rise by 100, from 600 to 700, and
  // lagged rises by the same 100. Had they been read, a second sample would show up below.
  host->statistics = json::Value{{"engine", {{"frames", 700}, {"lagged", 100}}}, {"stream", {{"frames", 700}}}};
  clock->advance(2000);
  pass();
  EXPECT_EQ(engine_->live_watch().health_verdict.get(), before);
  EXPECT_EQ(engine_->live_watch().health_samples.read([](const auto& h) { return h.size(); }), 1U);
}

TEST_F(LiveWatch, EngineNoticesGoToThePageLiveOrNot) {
  host->stream = json::Value{{"active", false}};
  host->notices = {{"mic-link", "The mic came back", "It was unplugged for a moment."}};
  auto frames = engine_->bus().subscribe_live();
  pass();
  const auto sent = drain(frames);
  // Exactly one frame also shows that a pass with the stream off sends nothing besides the notice.
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_TRUE(has(sent, R"("key":"mic-link")")) << sent[0];
  EXPECT_TRUE(has(sent, R"("message":"The mic came back")")) << sent[0];
  EXPECT_TRUE(has(sent, R"("level":"info")")) << sent[0];
}

// The page is told when the state of a source changes, not at each report of it. The second pass
// gets the same stalled report and must stay silent; the flag turning false is the next change.
TEST_F(LiveWatch, AStalledWebSourceOffersAReloadAndItsRecoveryIsPlain) {
  host->stream = json::Value{{"active", false}};
  host->web_sources = json::Value::array({json::Value{{"name", "Chat box"}, {"flag", true}}});
  auto frames = engine_->bus().subscribe_live();
  pass();
  pass();
  auto sent = drain(frames);
  ASSERT_EQ(sent.size(), 1U) << "told once";
  // The source's name becomes part of a path, so its space has to arrive as %20.
  EXPECT_TRUE(has(sent, R"("action":{"href":"/api/v1/studio/engine/sources/Chat%20box/web","label":"Reload",)"
                        R"("post":{"do":"reload"}})"))
      << sent[0];
  host->web_sources = json::Value::array({json::Value{{"name", "Chat box"}, {"flag", false}}});
  pass();
  sent = drain(frames);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_TRUE(has(sent, "Chat box is drawing again")) << sent[0];
  EXPECT_FALSE(has(sent, R"("action")")) << sent[0];
}

// A count that is text, negative or missing is read as 0 and doesn't stop the pass. The cases
// share one fixture, so each pass has to replace the reading left by the case before.
TEST_F(LiveWatch, AutoQualityReadsTheStreamsDroppedCountOrZero) {
  struct Case {
    json::Value status;
    std::uint64_t dropped;
  };
  const Case cases[] = {
      {json::Value{{"active", true}, {"dropped", 7}}, 7},
      {json::Value{{"active", true}, {"dropped", "7"}}, 0},
      {json::Value{{"active", true}, {"dropped", -1}}, 0},
      {json::Value{{"active", true}}, 0},
  };
  for (const auto& c : cases) {
    host->stream = c.status;
    pass();
    const auto seen = engine_->live_watch().auto_quality_main.read(
        [](const core::AutoQualityState& s) { return s.previous ? std::optional(s.previous->dropped) : std::nullopt; });
    // Compares an optional with a plain number, so a pass that kept no reading fails here too,
    // even where 0 is expected.
    EXPECT_EQ(seen, c.dropped) << json::value_to_text(c.status);
  }
}

TEST_F(LiveWatch, AStrugglingUploadLowersTheStreamAndARefusalPutsItBack) {
  auto frames = engine_->bus().subscribe_live();
  const auto t0 = clock->now_unix_ms();
  // The first call only leaves a reading to compare with, at 0 dropped frames. The second sees 5
  // more and lowers the level from 100 to 85.
  run(run_auto_quality(*engine_, t0, 0));
  run(run_auto_quality(*engine_, t0 + 11'000, 5));  // frames dropped after the warm-up
  EXPECT_EQ(host->bitrates, std::vector<std::uint8_t>{85});
  EXPECT_EQ(auto_quality_level(*engine_), 85);
  EXPECT_TRUE(has(drain(frames), "Upload struggled: quality is at 85%"));

  host->bitrate_refused = true;
  // Four more dropped frames, 7 s after the first step, ask for a further step. The host records
  // the attempt, hence two bitrates, but refuses it, so the level has to go back to 85 and not
  // stay at the lower value.
  run(run_auto_quality(*engine_, t0 + 18'000, 9));
  EXPECT_EQ(host->bitrates.size(), 2U);
  EXPECT_EQ(auto_quality_level(*engine_), 85) << "the refused step is taken back";
  EXPECT_TRUE(drain(frames).empty()) << "no alert for a refused change";
}

// The session check comes before the Studio is asked: no bitrate reaches the host, and the level
// returns to 100 so that it keeps matching what the encoder really does.
TEST_F(LiveWatch, AutoQualityHoldsItsStepWhenNoEncoderSessionIsLeft) {
  // A hardware encoder whose three sessions the recording and the replay buffer already hold.
  engine_->golive().output_info.set(
      studio::StreamOutputInfo{.os = "linux", .stream_encoder = "ffmpeg_nvenc", .extra_sessions = 3});
  base::testing::LogCapture logs;
  const auto t0 = clock->now_unix_ms();
  run(run_auto_quality(*engine_, t0, 0));
  run(run_auto_quality(*engine_, t0 + 11'000, 5));
  EXPECT_TRUE(host->bitrates.empty());
  EXPECT_EQ(auto_quality_level(*engine_), 100) << "the step is taken back";
  EXPECT_TRUE(logs.contains("auto quality skipped bitrate change: no spare FFmpeg/NVENC session left pct=85"));

  engine_->golive().output_info.set(
      studio::StreamOutputInfo{.os = "linux", .stream_encoder = "ffmpeg_nvenc", .extra_sessions = 1});
  // Because the held step was taken back, this one starts from 100 again and asks for 85, not for
  // the step below it.
  run(run_auto_quality(*engine_, t0 + 22'000, 9));
  EXPECT_EQ(host->bitrates, std::vector<std::uint8_t>{85}) << "a session is free again";
}

TEST_F(LiveWatch, AnEncodeGroupHoldsItsStepWhenNoEncoderSessionIsLeft) {
  // The "main" group and two sessions beside it fill the encoder's three.
  auto& golive = engine_->golive();
  golive.output_info.set(
      studio::StreamOutputInfo{.os = "linux", .stream_encoder = "ffmpeg_nvenc", .extra_sessions = 2});
  golive.live_groups.set({{"main", golive::EncodeGroup{.name = "main"}}});
  auto [tx, rx] = golive::new_destination_status();
  // A running destination in "main" is what sends the step to the group: it is then expected in
  // group_bitrates and not in bitrates.
  golive.running.update([&](auto& running) {
    running.emplace("a", engine::RunningDestination{"main", engine::new_signal_cell(), rx, engine::new_signal_cell(),
                                                    std::nullopt, false});
  });
  base::testing::LogCapture logs;
  const auto t0 = clock->now_unix_ms();
  run(run_auto_quality(*engine_, t0, 0));
  run(run_auto_quality(*engine_, t0 + 11'000, 5));
  EXPECT_TRUE(host->group_bitrates.empty());
  EXPECT_EQ(auto_quality_level(*engine_), 100) << "the step is taken back";
  EXPECT_TRUE(logs.contains("auto quality skipped step: FFmpeg/NVENC session limit reached group=main pct=85"));

  golive.output_info.set(
      studio::StreamOutputInfo{.os = "linux", .stream_encoder = "ffmpeg_nvenc", .extra_sessions = 1});
  // With one session beside it the group uses two of the three, so one is free for the change and
  // the same step to 85 goes through.
  run(run_auto_quality(*engine_, t0 + 22'000, 9));
  EXPECT_EQ(host->group_bitrates, (std::vector<std::pair<std::string, std::uint8_t>>{{"main", 85}}));
}

// Only an alert that is standing can be silenced. A second call for the same id still answers true
// but sends nothing, while an id that was never raised answers false and isn't added to the
// silenced set.
TEST_F(LiveWatch, SilencingAMicAlertWithdrawsItOnceAndKeepsItAway) {
  engine_->live_watch().issues.update([](core::LiveWatchState& s) { s.active.insert("mic:muted:Mic"); });
  auto frames = engine_->bus().subscribe_live();
  EXPECT_TRUE(silence_live_alert(*engine_, "mic:muted:Mic"));
  const auto sent = drain(frames);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_TRUE(has(sent, R"("message":"Silenced for this stream.")")) << sent[0];
  EXPECT_TRUE(has(sent, R"("cleared":true)")) << sent[0];
  EXPECT_TRUE(silence_live_alert(*engine_, "mic:muted:Mic"));
  EXPECT_TRUE(drain(frames).empty()) << "already silenced";
  EXPECT_FALSE(silence_live_alert(*engine_, "camera:Cam:black"));
  EXPECT_TRUE(engine_->live_watch().issues.read([](const auto& s) { return s.silenced.size() == 1; }));
}

TEST_F(LiveWatch, AGapOfMoreThanTenSecondsResetsTheIssues) {
  core::ShowConfig show;  // watched, with no mic or camera to sample
  configure(show);
  // Only a reset forgets what the streamer silenced.
  const auto silenced = [&] {
    return engine_->live_watch().issues.read([](const auto& s) { return s.silenced.size(); });
  };
  engine_->live_watch().issues.update([](core::LiveWatchState& s) { s.silenced.insert("mic:quiet:Mic"); });
  // An empty overview is enough, as only the time between passes matters here.
  run(run_issue_pass(*engine_, StudioOverview{}));
  EXPECT_EQ(silenced(), 1U) << "the first pass has nothing to compare with";
  clock->advance(10'000);
  run(run_issue_pass(*engine_, StudioOverview{}));
  EXPECT_EQ(silenced(), 1U) << "10,000 ms is no pause";
  // The limit itself still counts as continuous watching: a gap of 10,000 ms keeps the silenced
  // alert and 10,001 ms forgets it.
  clock->advance(10'001);
  run(run_issue_pass(*engine_, StudioOverview{}));
  EXPECT_EQ(silenced(), 0U);
}

TEST_F(LiveWatch, AResetTakesTheBlackCamerasOutAndBrbOff) {
  auto scenes = engine_->studio().scenes();
  scenes.brb_scene = "B";
  scenes.brb_when_black = true;
  engine_->studio().set_scenes(scenes);
  // Builds by hand the state a black camera leaves behind: its reason is set, the BRB scene B is
  // on air and A is noted as the scene to return to. With this sole reason gone, the reset has to
  // bring A back.
  engine_->studio().update_brb_reasons([](std::set<std::uint8_t>& r) { r.insert(kBlackCameraBrb); });
  engine_->live_watch().black_cameras.set({"camera:Cam:black"});
  switch_to("B");
  engine_->studio().set_brb_return_scene("A");
  run(reset_live_watch(*engine_));
  EXPECT_TRUE(engine_->live_watch().black_cameras.get().empty());
  EXPECT_EQ(program_scene(*host), "A");
}

TEST_F(LiveWatch, ASceneOnAirShowingOnlySoundThroughANestedSceneRaisesTheEmptySceneAlert) {
  // Talk shows Voice, which holds a mic alone.
  host = std::make_shared<WatchHost>(R"j({"sources":[
    {"id":"v4l2_input","name":"Cam"},{"id":"pulse_input_capture","name":"Mic"},
    {"id":"scene","name":"Voice","settings":{"items":[{"id":1,"name":"Mic","visible":true}]}},
    {"id":"scene","name":"Talk","settings":{"items":[{"id":1,"name":"Voice","visible":true}]}},
    {"id":"scene","name":"WithCam","settings":{"items":[{"id":1,"name":"Cam","visible":true}]}}],
    "current_program_scene":"Talk","current_scene":"Talk","transitions":[],"current_transition":"Cut"})j");
  // Replaces the host that SetUp installed. The variable host is replaced as well, so switch_to()
  // edits the stage the engine now reads.
  engine::set_studio_host(*engine_, host);
  configure(core::ShowConfig{});  // watched, with no mic or camera to sample
  auto frames = engine_->bus().subscribe_live();
  // Reads the overview afresh each time, as a whole pass would, so that a scene switch between two
  // calls is seen.
  const auto issue_pass = [&] {
    const auto overview = run(read_studio_overview(*engine_));
    run(run_issue_pass(*engine_, overview));
  };
  issue_pass();
  clock->advance(5'000);
  issue_pass();
  const auto raised = drain(frames);
  EXPECT_TRUE(has(raised, R"("id":"scene:empty")")) << ::testing::PrintToString(raised);
  // The scene's name stands in quotes inside a JSON string, so the quotes appear escaped in the
  // frame.
  EXPECT_TRUE(has(raised, R"(\"Talk\" has no picture)")) << ::testing::PrintToString(raised);
  switch_to("WithCam");
  clock->advance(1'000);
  issue_pass();
  EXPECT_TRUE(has(drain(frames), "Your scene has a picture again."));
}

// Black needs luma of at most 11 and spread of at most 5 together: K2 at luma 12 and K3 at spread
// 6 are each just past one limit. K4 lacks its sig, K5 has a negative luma and Gone has no
// picture, so these give no reading instead of a false one.
TEST(LiveWatchSignals, CamerasNeedEveryFigureAndBlackIsDarkAndFlat) {
  const auto pictures = json::parse_value(R"({"K1":{"luma":11,"spread":5,"sig":1},"K2":{"luma":12,"spread":5,"sig":2},
      "K3":{"luma":11,"spread":6,"sig":3},"K4":{"luma":1,"spread":1},"K5":{"luma":-1,"spread":1,"sig":5}})");
  ASSERT_TRUE(pictures);
  const auto readings = camera_readings(*pictures, {"K1", "K2", "K3", "K4", "K5", "Gone"});
  ASSERT_EQ(readings.size(), 3U);
  EXPECT_TRUE(readings[0].black);
  EXPECT_FALSE(readings[1].black);
  EXPECT_FALSE(readings[2].black);
  EXPECT_EQ(readings[2].signature, 3U);
}

TEST(LiveWatchSignals, BrbFollowsWhetherAnyCameraIsBlack) {
  const auto black = [](std::string id, bool cleared = false) {
    return core::LiveAlert{.id = std::move(id), .message = "m", .cleared = cleared};
  };
  // Carried from call to call, so the order of the checks matters. The answer is true when the set
  // stops being empty, false when it becomes empty and nothing otherwise.
  std::set<std::string> set;
  EXPECT_EQ(black_cameras_change(set, {black("camera:K1:black"), black("camera:K2:black"), black("mic:K1")}), true)
      << "two cameras in one pass: one switch on";
  // K1 is back, but K2 is still black, so BRB must stay on.
  EXPECT_EQ(black_cameras_change(set, {black("camera:K1:black", true)}), std::nullopt);
  EXPECT_EQ(black_cameras_change(set, {black("camera:K1:frozen")}), std::nullopt);
  EXPECT_EQ(black_cameras_change(set, {black("camera:K2:black", true)}), false);
  // An id without the "camera:" prefix isn't a camera's and changes nothing.
  EXPECT_EQ(black_cameras_change(set, {black(":black", true)}), std::nullopt);
}

// The higher of -30 and -12.5 is the peak. An empty list, one without numbers, a bare number and a
// missing mic are left out, so that no reading isn't taken for silence.
TEST(LiveWatchSignals, AMicPeakIsItsLoudestNumberedChannel) {
  const auto reading = json::parse_value(R"({"M1":{"peak":[-30,-12.5]},"M2":{"peak":[]},"M3":{"peak":["x"]},
      "M4":{"peak":-3}})");
  ASSERT_TRUE(reading);
  const auto peaks = mic_peaks(*reading, {"M1", "M2", "M3", "M4", "M5"});
  ASSERT_EQ(peaks.size(), 1U);
  EXPECT_EQ(peaks[0].name, "M1");
  EXPECT_FLOAT_EQ(peaks[0].peak, -12.5F);
}

}  // namespace
}  // namespace corvalith::show
