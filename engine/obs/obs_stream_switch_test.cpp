/*
 * Checks how switch_obs_stream ends when OBS takes the request but the confirmation doesn't come.
 * A fake OBS answers each request by its type and records the types in order, so the tests can
 * check both the error and exactly what was sent.
 */
#include "engine/obs/obs_stream_switch.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/test_engine.hpp"
#include "obs/testing/fake_obs.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::engine {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeReply;

class ObsStreamSwitchTest : public testing::EngineTest {
 protected:
  // Must run before the switch, which finds the fake through this saved setting.
  void point_at(std::uint16_t port) {
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                      R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"manual":true})"));
  }
};

TEST_F(ObsStreamSwitchTest, AnOutputThatNeverFollowsIsStuckAfterTheDeadlineAndNothingIsUndone) {
  FakeObs obs([](const std::string& type, const json::Value&) -> FakeReply {
    if (type == "GetStreamStatus") {
      json::Value d = json::Value::object();
      d["outputActive"] = false;
      return {100, d};
    }
    return {};
  });
  point_at(obs.port());
  // Short timings keep the test quick: 60 ms with a 10 ms pause leaves room for several status
  // questions before the deadline.
  auto got = run(switch_obs_stream(engine_, true, {std::chrono::milliseconds(60), std::chrono::milliseconds(10)}));
  ASSERT_FALSE(got);
  const auto* record = got.error().as<EngineError::Record>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->record.code, "obs_stream_stuck");
  EXPECT_EQ(record->record.message, "OBS didn't start streaming.");
  EXPECT_EQ(record->record.hint, "Look at OBS: it says why (often the server or the stream key).");
  const auto sent = obs.requests();
  ASSERT_GE(sent.size(), 3U);  // the start, then the status asked more than once
  EXPECT_EQ(sent.front(), "StartStream");
  // With only status questions after the start, no "StopStream" was sent when the switch gave up.
  for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i], "GetStreamStatus");
}

TEST_F(ObsStreamSwitchTest, AFailedStatusQuestionEndsTheSwitchWithoutAskingAgain) {
  FakeObs obs([](const std::string& type, const json::Value&) -> FakeReply {
    if (type == "GetStreamStatus") return {207};
    return {};
  });
  point_at(obs.port());
  // The default 5 second limit is harmless here, because the first failed status question already
  // ends the loop.
  auto got = run(switch_obs_stream(engine_, false));
  ASSERT_FALSE(got);
  const auto* record = got.error().as<EngineError::Record>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->record.code, "obs_refused");
  EXPECT_EQ(obs.requests(), (std::vector<std::string>{"StopStream", "GetStreamStatus"}));
}

}  // namespace
}  // namespace corvalith::engine
