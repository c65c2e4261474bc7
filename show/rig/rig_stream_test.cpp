/*
 * Exercises the rig's output switches against a scripted fake OBS and an attached Studio host. The
 * tests set up the producer first, then obtain a Rig, run a switch to its end and check three
 * things: the result, the requests the fake received, and the show's count of stream starts. That
 * count shows whether the engine was told of a new stream, which the result alone can't.
 */
#include "show/rig/rig_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/engine.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio/show_state.hpp"
#include "store/secrets/secret_store.hpp"
#include "obs/testing/fake_obs.hpp"
#include "show/testing/rig_testing.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::show {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeReply;
using studio::testing::parse;

class RigStream : public testing::RigFixture {
 protected:
  // Connects through the real rig_require_studio_running, so point_obs_at must come first and no
  // Studio may be running, or the rig would be the Studio's.
  Rig obs_rig() {
    auto rig = run(rig_require_studio_running(*engine_));
    EXPECT_TRUE(rig.has_value());
    return std::move(*rig);
  }
  std::uint64_t starts() {
    return engine_->show().with([](const engine::ShowState& s) { return s.stream_start_seq; });
  }
};

TEST_F(RigStream, OnObsOutputsAlreadyInTheAskedStateCountAsSwitched) {
  // The fake answers the stream and replay requests as if they had nothing left to do, and reports
  // an active recording, so every switch meets an output already in the asked state.
  FakeObs obs([](const std::string& type, const json::Value&) -> FakeReply {
    if (type == "StartStream" || type == "StartReplayBuffer") return {500};  // running already
    if (type == "StopStream") return {501};                                  // not running
    if (type == "GetRecordStatus") return {100, parse(R"({"outputActive":true})")};
    return {100};
  });
  point_obs_at(obs.port());
  auto rig = obs_rig();
  EXPECT_TRUE(run(rig_set_streaming(*engine_, rig, true)).has_value());
  EXPECT_EQ(starts(), 1u);  // the show still hears of a new stream
  EXPECT_TRUE(run(rig_set_streaming(*engine_, rig, false)).has_value());
  // Still 1: a stop must not count as another start.
  EXPECT_EQ(starts(), 1u);
  EXPECT_TRUE(run(rig_start_recording(*engine_, rig)).has_value());
  EXPECT_TRUE(run(rig_start_replay_buffer(*engine_, rig)).has_value());
  const auto requests = obs.requests();
  // The recording was already reported active, so StartRecord must not have been sent at all.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "StartRecord"), 0);
}

TEST_F(RigStream, AnObsWithNowhereToStreamAsksForTheStreamKey) {
  // Both statuses must lead to the same record. Each pass builds its own fake and connection, so
  // nothing carries over from the first status to the second.
  for (std::uint16_t status : {std::uint16_t{604}, std::uint16_t{606}}) {
    FakeObs obs([status](const std::string& type, const json::Value&) -> FakeReply {
      return {type == "StartStream" ? status : std::uint16_t{100}};
    });
    point_obs_at(obs.port());
    auto rig = obs_rig();
    auto started = run(rig_set_streaming(*engine_, rig, true));
    ASSERT_FALSE(started.has_value());
    const auto& record = started.error().as<engine::EngineError::Record>()->record;
    EXPECT_EQ(record.code, "obs_no_stream_key");
    EXPECT_EQ(record.message,
              "OBS answered with an error: OBS has nowhere to stream to. In OBS open Settings, Stream, pick your "
              "platform and add the stream key, then try again.");
    // The failed start returns before note_stream_started, so the show hears nothing.
    EXPECT_EQ(starts(), 0u);
  }
}

TEST_F(RigStream, TheStudiosStreamGoesIntoTheLocalIngestAndItsStopReachesTheShow) {
  // With this host attached the rig resolves to the Studio, which the null obs() check below
  // confirms.
  auto host = attach(R"({"sources":[],"transitions":[],"current_transition":"Cut"})");
  // The ingest address and its key are put in place before the start, since the Studio's stream is
  // sent there.
  engine_->golive().ingest_address.set(std::string("rtmp://127.0.0.1:1935/live"));
  ASSERT_TRUE(engine_->secrets().set(engine::kIngestKeyEntry, "sk_main").has_value());
  auto rig = run(rig_require_studio_running(*engine_));
  ASSERT_TRUE(rig.has_value());
  ASSERT_EQ(rig->obs(), nullptr);

  ASSERT_TRUE(run(rig_set_streaming(*engine_, *rig, true)).has_value());
  EXPECT_TRUE(host->streaming());
  EXPECT_EQ(starts(), 1u);

  // A pre-show that went live relies on the stream: its stop ends the show.
  engine_->show().with([](engine::ShowState& s) {
    s.stage = core::ShowStage::PreShow;
    s.went_live = true;
    s.session = core::ShowSession{};
  });
  ASSERT_TRUE(run(rig_set_streaming(*engine_, *rig, false)).has_value());
  EXPECT_FALSE(host->streaming());
  const auto s = engine_->show().with([](const engine::ShowState& st) { return st; });
  EXPECT_EQ(s.stage, core::ShowStage::Idle);
  EXPECT_EQ(s.session->phase, core::SessionPhase::Ended);
}

TEST_F(RigStream, ASwitchWithoutBothLocksIsRefusedBeforeAnythingIsAsked) {
  FakeObs obs([](const std::string&, const json::Value&) { return FakeReply{}; });
  point_obs_at(obs.port());
  auto rig = obs_rig();
  // Connecting may already have produced requests, so the later check compares with this count and
  // not with zero.
  const auto before = obs.requests().size();
  // The lambda is kept in a named variable because its captures live in the closure, not in the
  // coroutine's frame, and must outlast the run.
  auto switching = [&]() -> async::Task<EngineResult<void>> {
    studio::LockChain locks(engine_->studio_locks());
    // Only the outputs lock is taken. The missing stream-switch lock is enough for the refusal.
    co_await locks.take(studio::StudioLock::Outputs);
    co_return co_await rig_switch_streaming(*engine_, locks, rig, true);
  };
  EXPECT_FALSE(run(switching()).has_value());
  EXPECT_EQ(obs.requests().size(), before);
}

TEST_F(RigStream, ARunningBenchmarkRefusesEveryStartButNoStop) {
  FakeObs obs([](const std::string&, const json::Value&) { return FakeReply{}; });
  point_obs_at(obs.port());
  auto rig = obs_rig();
  // Attached after obs_rig, because a running Studio would have been chosen over the fake OBS.
  // From here the test holds one rig of each kind.
  auto studio_host = attach(R"({"sources":[],"transitions":[],"current_transition":"Cut"})");
  const Rig studio_rig{rig::Studio{}};
  engine_->studio().auto_config().update(
      [](engine::AutoConfigRecord& r) { r.state = engine::BenchmarkRunning{.job_id = "b1"}; });
  // Turns a result into one comparable word: "started" on success, the record's code on a refusal,
  // or the error's text when it holds no record. A failed check then prints what really happened.
  auto code_of = [](const EngineResult<void>& r) {
    if (r) return std::string("started");
    const auto* record = r.error().as<engine::EngineError::Record>();
    return record == nullptr ? engine::to_text(r.error()) : record->record.code;
  };
  const auto before = obs.requests().size();
  EXPECT_EQ(code_of(run(rig_set_streaming(*engine_, rig, true))), "benchmark_running");
  EXPECT_EQ(code_of(run(rig_start_recording(*engine_, rig))), "benchmark_running");
  EXPECT_EQ(code_of(run(rig_start_replay_buffer(*engine_, rig))), "benchmark_running");
  EXPECT_EQ(obs.requests().size(), before) << "OBS was not asked";
  // rig_switch_streaming has no benchmark check of its own for the Studio, so this refusal comes
  // from the engine's switch.
  EXPECT_EQ(code_of(run(rig_set_streaming(*engine_, studio_rig, true))), "benchmark_running");
  EXPECT_FALSE(studio_host->streaming());
  EXPECT_EQ(starts(), 0u);
  // The benchmark is still marked as running here, which shows that the stop path skips the check.
  EXPECT_TRUE(run(rig_set_streaming(*engine_, rig, false)).has_value()) << "a stop is never held up";
}

}  // namespace
}  // namespace corvalith::show
