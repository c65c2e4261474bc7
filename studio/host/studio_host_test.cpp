/*
 * Checks the table of host operations against the HostOp values, and checks that a host which
 * overrides only what it must answers its other operations with the "not here" error. The
 * asynchronous calls are run to their end on a small runtime, so the tests can look at plain
 * results.
 */
#include "studio/host/studio_host.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"

namespace corvalith::studio {
namespace {

// The table is what callers route by: each entry stands at its own position, and
// no two share a name.
TEST(StudioHostOperations, EveryOperationStandsAtItsPositionUnderOneName) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < kHostOperations.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<std::size_t>(kHostOperations[i].op), i);
    // insert() reports false for a name already in the set, which is how a duplicate shows up.
    EXPECT_TRUE(names.insert(kHostOperations[i].name).second);
    EXPECT_EQ(host_operation_named(kHostOperations[i].name), kHostOperations[i].op);
  }
  EXPECT_EQ(host_operation_named("start_recording"), std::nullopt);
  // The slots where the two versions of the table differ.
  EXPECT_EQ(static_cast<int>(HostOp::StopOutputWorkers), 52);
  EXPECT_EQ(static_cast<int>(HostOp::RestartProgram), 88);
  EXPECT_EQ(static_cast<int>(HostOp::LibraryRequest), 92);
  EXPECT_EQ(host_operation(HostOp::StopOutputWorkers).kind, HostOpKind::Async);
  EXPECT_EQ(host_operation(HostOp::OutputStats).kind, HostOpKind::Sync);
}

// Overrides just the pure virtual operations, so set_recording and place_views below reach the
// defaults of StudioHost.
class BareHost final : public StudioHost {
 public:
  std::string debug_form() const override { return "BareHost"; }
  HostOutputFlags output_flags() const override { return {}; }
  std::optional<HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
};

TEST(StudioHost, AnOperationNotBuiltSaysSoInsteadOfSucceeding) {
  async::Runtime runtime({.workers = 1});
  BareHost host;
  auto started = async::block_on(runtime.executor(), host.set_recording(true));
  // Two layers: the outer result tells whether the task was run to an answer, the inner one is the
  // host's own answer, which must be an error.
  ASSERT_TRUE(started);
  ASSERT_FALSE(*started);
  EXPECT_EQ(started->error(), kOperationNotHere);
  auto views = async::block_on(runtime.executor(), host.place_views({}, {}, {}));
  ASSERT_TRUE(views);
  EXPECT_EQ(views->error(), kOperationNotHere);
  EXPECT_TRUE(host.is_available());
}

}  // namespace
}  // namespace corvalith::studio
