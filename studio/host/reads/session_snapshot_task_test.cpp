#include "studio/host/reads/session_snapshot_task.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

// An output the engine no longer runs: held by the state, not active.
StudioOutput ended_output() { return StudioOutput(nullptr, 7); }

TEST(SessionSnapshot, NoneWithoutAStudioAndTheHeldOutputsWithOne) {
  StudioState state;
  state.recording.emplace(ended_output());
  EXPECT_EQ(session_snapshot_task(state), std::nullopt);

  state = {};
  state.stage = testing::stage_of(R"({"sources":[]})");
  EXPECT_EQ(session_snapshot_task(state), (Recovered{false, false, false, {}, {}}));

  state.recording.emplace(ended_output());
  EXPECT_EQ(session_snapshot_task(state), (Recovered{true, false, false, {}, {}}));

  state.recording.reset();
  state.replay_buffer.emplace(ended_output());
  EXPECT_EQ(session_snapshot_task(state), (Recovered{false, true, false, {}, {}}));

  // A stream that stopped by itself but is still held counts as live, and so does a
  // group alone.
  state.replay_buffer.reset();
  state.stream_output.emplace(ended_output());
  EXPECT_EQ(session_snapshot_task(state), (Recovered{false, false, true, {}, {}}));
  state.stream_output.reset();
  state.encode_groups.emplace("main", RunningGroup{.output = ended_output()});
  EXPECT_EQ(session_snapshot_task(state), (Recovered{false, false, true, {}, {}}));
}

}  // namespace
}  // namespace corvalith::studio
