/*
 * Tests the outputs guard and the Studio operations around it against a scripted Studio. A test
 * attaches a ScriptedHost to the engine, sets the answers it gives, runs an operation to its end
 * and compares the refusal's code and text. The host's count of questions shows whether an
 * operation was refused before or after the Studio was asked, so most checks of order rest on it.
 * Engine state such as a running benchmark or a restart for an update is set directly on the
 * engine.
 */
#include "engine/studio_host/outputs/outputs_guard.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/library_change.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_ndi_output.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/testing/test_engine.hpp"
#include "engine/updates/update_state.hpp"

namespace corvalith::engine {
namespace {

json::Value parse(std::string_view text) { return *json::parse_value(text); }

// The refusal's "code status" and message; both empty when the change may go on.
using Refusal = std::pair<std::string, std::string>;

// A Studio whose answers the test sets; it counts what it was asked.
class ScriptedHost final : public studio::StudioHost {
 public:
  // The defaults describe an open Studio with nothing running, so an untouched host passes the
  // guard and a test sets only what it is about.
  bool open = true;
  // A value here makes `output_stats` answer, which refuses before any counted question.
  std::optional<studio::HostOutputStats> draining;
  // The three answers below are results, so a test can put an error in place of a value to play a
  // failed read.
  studio::HostResult<json::Value> stream = json::Value();
  studio::HostResult<json::Value> recording = json::Value();
  studio::HostResult<json::Value> statistics = json::Value::object();
  // Raised by the coroutine operations that a test can drive here, but not by `output_stats`,
  // `output_flags` or `stop_output_workers`, so reading those leaves the count alone.
  int asked = 0;

  std::string debug_form() const override { return "ScriptedHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return draining; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioStatus> status() override {
    ++asked;
    co_return studio::StudioStatus{.available = true, .open = open};
  }
  studio::HostTask<json::Value> group_status() override {
    ++asked;
    co_return stream;
  }
  studio::HostTask<json::Value> recording_status() override {
    ++asked;
    co_return recording;
  }
  studio::HostTask<json::Value> stats() override {
    ++asked;
    co_return statistics;
  }
  studio::HostTask<json::Value> add_chapter(std::string) override {
    ++asked;
    co_return json::Value();
  }
  studio::HostTask<json::Value> set_replay_buffer(bool on) override {
    ++asked;
    co_return json::Value{{"active", on}};
  }
};

// Starts with no Studio from this fixture; a test that needs one calls `attach` and keeps the
// pointer to change its answers between runs.
class OutputsGuardTest : public testing::EngineTest {
 protected:
  std::shared_ptr<ScriptedHost> attach() {
    auto host = std::make_shared<ScriptedHost>();
    set_studio_host(*engine_, host);
    return host;
  }
  // Runs the guard and flattens its refusal, for example to "studio_busy 409" and the message. An
  // error of another kind gives "?" and its text, so a comparison fails with something to read.
  Refusal guard(std::string_view what = "profiles") {
    auto r = run(refuse_while_outputs_active(*engine_, what));
    if (r) return {"", ""};
    const auto* a = r.error().as<EngineError::Action>();
    if (a == nullptr) return {"?", to_text(r.error())};
    return {a->error.code + " " + std::to_string(a->error.status), a->error.message};
  }
};

TEST(OutputsGuard, StatisticsCountOnlyWhatPlainlySaysItRuns) {
  struct Case {
    std::string stats;
    bool active;
  };
  // The rows cover wrong types as well as plain answers: "yes" and 1 aren't the boolean true, so
  // they don't count, while for "ndi" anything but a boolean false inside its object does. A
  // recording has no use for "reconnecting", so that row is false.
  const std::vector<Case> cases = {
      {R"({})", false},
      {R"([1,2])", false},
      {R"({"stream":{"active":false,"reconnecting":true}})", true},
      {R"({"vertical_stream":{"active":true}})", true},
      {R"({"light_stream":{"active":"yes"}})", false},
      {R"({"record":{"active":true}})", true},
      {R"({"record":{"reconnecting":true}})", false},
      {R"({"replay":{"active":true}})", true},
      {R"({"virtualcam":{"active":1}})", false},
      {R"({"ndi":{}})", true},
      {R"({"ndi":{"active":null}})", true},
      {R"({"ndi":{"active":false}})", false},
      {R"({"ndi":null})", false},
      {R"({"source_records":[]})", false},
      {R"({"source_records":["x"]})", true},
      {R"({"source_records":"x"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stats);
    EXPECT_EQ(stats_show_activity(parse(c.stats)), c.active);
  }
}

TEST_F(OutputsGuardTest, NoStudioOrAStoppedOnePassesWithoutFurtherQuestions) {
  EXPECT_EQ(guard().first, "");
  auto host = attach();
  host->open = false;
  // An active stream that must not matter, because a Studio that isn't open is never asked for its
  // stream status.
  host->stream = parse(R"({"active":true})");
  EXPECT_EQ(guard().first, "");
  EXPECT_EQ(host->asked, 1);  // the status only
}

// Turns on one output at a time and clears it before the next, so each refusal can come only from
// the answer just set.
TEST_F(OutputsGuardTest, AnyActiveOutputOrADrainingDelayRefuses) {
  auto host = attach();
  host->stream = parse(R"({"active":false,"reconnecting":true})");
  EXPECT_EQ(guard("scene collections"),
            Refusal("studio_busy 409", "Stop streaming and recording before changing scene collections."));
  host->stream = json::Value();
  host->recording = parse(R"({"active":true})");
  EXPECT_EQ(guard().first, "studio_busy 409");
  host->recording = json::Value();
  host->statistics = parse(R"({"ndi":{}})");
  EXPECT_EQ(guard().first, "studio_busy 409");
  host->statistics = json::Value::object();
  // With every answer cleared the guard passes, so the refusal that follows is due to `draining`
  // alone.
  EXPECT_EQ(guard().first, "");
  host->draining = studio::HostOutputStats{3.0, 1.5};
  EXPECT_EQ(guard().first, "studio_busy 409");
}

TEST_F(OutputsGuardTest, AStateThatCantBeReadRefusesAndSaysWhich) {
  base::testing::LogCapture log("corvalith_engine::studio_host");
  auto host = attach();
  // The stream status reads fine, so the check gets as far as the recording and must name that one
  // in its message and log.
  host->recording = std::unexpected(std::string("The window closed."));
  EXPECT_EQ(guard(),
            Refusal("studio_busy 409", "Couldn't check recording status before changing profiles: The window closed."));
  EXPECT_EQ(log.count("studio output status unavailable; failing closed what=recording status"), 1U);
  // The library change holds the switch lock only while it may go on.
  EXPECT_FALSE(run(begin_library_change(*engine_, "profiles", true)));
  host->recording = json::Value();
  EXPECT_TRUE(run(begin_library_change(*engine_, "collections", true)));
}

TEST_F(OutputsGuardTest, ARunningBenchmarkRefusesALibraryChangeTheReplayBufferAndNdiButNotTurningThemOff) {
  auto host = attach();
  // A live stream would refuse the library change as well, so the code that comes back shows which
  // check runs first.
  host->stream = parse(R"({"active":true})");
  engine_->studio().auto_config().update([](AutoConfigRecord& r) { r.state = BenchmarkRunning{.job_id = "b1"}; });
  // The benchmark refusal is a Record, while "studio_busy" is an Action; any other kind comes back
  // as its text.
  auto code_of = [](const auto& r) {
    const auto* record = r.error().template as<EngineError::Record>();
    return record == nullptr ? to_text(r.error()) : record->record.code;
  };
  auto change = run(begin_library_change(*engine_, "collections", true));
  ASSERT_FALSE(change);
  EXPECT_EQ(code_of(change), "benchmark_running") << "told before the live stream";
  // The count is taken after the library change, so it covers just the two switch-on attempts that
  // follow.
  const int asked = host->asked;
  auto replay = run(studio_set_replay_buffer(*engine_, true));
  ASSERT_FALSE(replay);
  EXPECT_EQ(code_of(replay), "benchmark_running");
  auto ndi = run(studio_set_ndi_output(*engine_, true, std::nullopt));
  ASSERT_FALSE(ndi);
  EXPECT_EQ(code_of(ndi), "benchmark_running");
  EXPECT_EQ(host->asked, asked) << "the Studio was not asked";
  // Turning off passes while the benchmark is still marked as running.
  EXPECT_TRUE(run(studio_set_replay_buffer(*engine_, false)));
  // Leaves the running state, after which the same switch-on goes through.
  engine_->studio().auto_config().update([](AutoConfigRecord& r) { r.state = std::monostate{}; });
  EXPECT_TRUE(run(studio_set_replay_buffer(*engine_, true)));
}

TEST_F(OutputsGuardTest, ARestartForAnUpdateRefusesOutputStartsButNeverAStop) {
  auto host = attach();
  engine_->updates().update([](UpdateState& s) { s.restarting = true; });
  // Joins the message and the hint, so one comparison covers both sentences.
  auto refusal_of = [](const auto& r) -> Refusal {
    if (r) return {"", ""};
    const auto* a = r.error().template as<EngineError::Action>();
    if (a == nullptr) return {"?", to_text(r.error())};
    return {a->error.code + " " + std::to_string(a->error.status), a->error.message + " " + a->error.hint.value_or("")};
  };
  const Refusal updating{"updating 422", "Corvalith is restarting to finish an update. Try again once Corvalith reopens."};
  EXPECT_EQ(refusal_of(run(studio_set_replay_buffer(*engine_, true))), updating);
  EXPECT_EQ(refusal_of(run(studio_set_recording(*engine_, true))), updating);
  const int asked = host->asked;
  // The flag is still set here; the stop passes and reaches the host exactly once.
  EXPECT_EQ(refusal_of(run(studio_set_replay_buffer(*engine_, false))).first, "");
  EXPECT_EQ(host->asked, asked + 1) << "a stop goes to the Studio";
  engine_->updates().update([](UpdateState& s) { s.restarting = false; });
  EXPECT_EQ(refusal_of(run(studio_set_replay_buffer(*engine_, true))).first, "");
}

// The update page says whether a restart may happen now, which follows the
// outputs: a replay buffer turned on or off tells it again, a refusal doesn't.
TEST_F(OutputsGuardTest, AReplayBufferChangeTellsTheUpdateStatusAgain) {
  attach();
  auto rx = engine_->bus().subscribe_live();
  // Empties the receiver and counts the update frames among what it held. It receives only while
  // something is pending, so it never waits, and a second call sees only newer frames.
  const auto frames_waiting = [&] {
    int n = 0;
    while (rx.pending() > 0) {
      auto frame = run(rx.recv());
      if (frame && (*frame)->find(R"("type":"update")") != std::string::npos) ++n;
    }
    return n;
  };
  ASSERT_TRUE(run(studio_set_replay_buffer(*engine_, true)));
  ASSERT_TRUE(run(studio_set_replay_buffer(*engine_, false)));
  // One frame for turning on and one for turning off.
  EXPECT_EQ(frames_waiting(), 2);
  engine_->updates().update([](UpdateState& s) { s.restarting = true; });
  EXPECT_FALSE(run(studio_set_replay_buffer(*engine_, true)));
  EXPECT_EQ(frames_waiting(), 0);
}

TEST_F(OutputsGuardTest, AChapterNameIsCheckedBeforeTheStudioIsAsked) {
  auto host = attach();
  const std::string hundred(100, 'x');
  std::string accented;
  // One hundred accented letters take 200 bytes in UTF-8 and are still accepted, so the limit
  // counts characters and not bytes.
  for (int i = 0; i < 100; ++i) accented += "\u00e9";
  for (const std::string& fine : {std::string(), hundred, accented}) {
    EXPECT_TRUE(run(studio_add_record_chapter(*engine_, fine))) << fine;
  }
  // One question for each accepted name, the empty one included.
  EXPECT_EQ(host->asked, 3);
  // One character too many (101), then a tab, a line feed and U+0085, a control character outside
  // ASCII.
  for (const std::string& bad : {hundred + "x", std::string("a\tb"), std::string("a\nb"), std::string("a\u0085b")}) {
    auto r = run(studio_add_record_chapter(*engine_, bad));
    ASSERT_FALSE(r);
    ASSERT_TRUE(r.error().is<EngineError::Invalid>());
    EXPECT_EQ(to_text(r.error()), kChapterNameRule);
  }
  // Still three: none of the refused names reached the Studio.
  EXPECT_EQ(host->asked, 3);
}

TEST_F(OutputsGuardTest, HostSentencesBecomeTheProgramsErrors) {
  // A sentence the program knows becomes an action with its own code and hint.
  auto stopped = describe_studio_error("Start the Studio first.");
  const auto* a = stopped.as<EngineError::Action>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->error, action_error_new(409, "studio_stopped", "Start the Studio first.", "Press Start in Studio, Go live."));
  // Any wording without a code of its own, like this one, is kept, with a capital and a full stop
  // added.
  auto invalid = describe_studio_error("a group and a source inside it can't be moved together");
  ASSERT_TRUE(invalid.is<EngineError::Invalid>());
  EXPECT_EQ(to_text(invalid), "A group and a source inside it can't be moved together.");
  // An operation the host hasn't built reaches the caller as not supported.
  auto host = attach();
  auto split = run(studio_split_recording(*engine_));
  ASSERT_FALSE(split);
  EXPECT_EQ(split.error().as<EngineError::Action>()->error.code, "studio_not_supported");
}

}  // namespace
}  // namespace corvalith::engine
