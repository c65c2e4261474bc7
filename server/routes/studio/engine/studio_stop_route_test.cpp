/*
 * Exercises the stop and restart routes through the fixture's server against a scripted Studio
 * host. The tests set the host's state or refusal, send a request and check the status, the error
 * code or the exact calls the host received; the first also looks at the engine's streaming flags.
 * The two tests that take the Studio away do so last, after the cases that need it.
 */
#include "server/routes/studio/engine/studio_stop_route.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/studio/auto_config_control.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

using Calls = std::vector<std::string>;

// Both streaming flags are set beforehand so the checks can see them go down. An open Studio needs
// one status read, because that answer alone decides that the show is told.
TEST_F(StudioRoutesTest, StopClosesTheStudioAndEndsWhatStreamsFromIt) {
  host_->script([](StudioScript& s) { s.state.open = true; });
  engine_->studio_streaming().set(true);
  engine_->golive().studio_outputs_on.store(true);
  const auto a = call("POST", "/studio/engine/stop", "{}");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["running"], false);
  EXPECT_EQ(a.body["available"], true);
  EXPECT_EQ(host_->asked(), (Calls{"status", "close"}));
  EXPECT_FALSE(engine_->studio_streaming().get());
  EXPECT_FALSE(engine_->golive().studio_outputs_on.load());

  // A stopped Studio is closed again all the same; the show's control surface is
  // asked first (the Studio, then OBS, which isn't there).
  host_->script([](StudioScript& s) { s.calls.clear(); });
  const auto again = call("POST", "/studio/engine/stop");
  EXPECT_EQ(again.status, 200) << again.text;
  // The route's own status read says closed, so the rig lookup asks a second time before close.
  EXPECT_EQ(host_->asked(), (Calls{"status", "status", "close"}));
}

TEST_F(StudioRoutesTest, StopAnswersTheStudiosRefusal) {
  host_->script([](StudioScript& s) {
    s.state.open = true;
    s.refuse_close = "Stop streaming and recording before changing scene collections.";
  });
  const auto a = call("POST", "/studio/engine/stop");
  EXPECT_EQ(a.status, 409) << a.text;
  EXPECT_EQ(code(a), "studio_busy");
  // A key without Studio access gets 403, not the scripted 409, so the host's refusal doesn't show
  // through.
  EXPECT_EQ(call("POST", "/studio/engine/stop", "", key_without_studio()).status, 403);
  without_studio();
  const auto none = call("POST", "/studio/engine/stop");
  EXPECT_EQ(none.status, 422);
  EXPECT_EQ(code(none), "studio_unavailable");
}

// The host merely records restart_program here, so the 202 shows that the request was accepted and
// not that anything restarted.
TEST_F(StudioRoutesTest, RestartIsAskedOfTheStudioAndAnsweredBeforeItHappens) {
  const auto a = call("POST", "/studio/engine/restart", "{}");
  EXPECT_EQ(a.status, 202) << a.text;
  EXPECT_EQ(a.text, "");
  EXPECT_EQ(host_->asked(), (Calls{"restart_program"}));

  // The refusal's sentence is what leads to the busy code and its hint, so it is scripted in full.
  host_->script([](StudioScript& s) { s.refuse = "Stop streaming and recording before Corvalith opens again."; });
  const auto busy = call("POST", "/studio/engine/restart");
  EXPECT_EQ(busy.status, 409) << busy.text;
  EXPECT_EQ(code(busy), "studio_busy");
  EXPECT_EQ(busy.body["error"]["hint"], "Stop the stream and the recording, then try again.");

  // While the encoder benchmark measures, the Studio isn't asked.
  host_->script([](StudioScript& s) {
    s.refuse.reset();
    s.calls.clear();
  });
  // Puts a running benchmark straight into the engine's record. The route looks at this before it
  // calls the host, so no call is recorded.
  engine_->studio().auto_config().update(
      [](engine::AutoConfigRecord& r) { r.state = engine::BenchmarkRunning{.job_id = "b1"}; });
  const auto measuring = call("POST", "/studio/engine/restart");
  EXPECT_EQ(measuring.status, 409) << measuring.text;
  EXPECT_EQ(code(measuring), "benchmark_running");
  EXPECT_TRUE(host_->asked().empty());
  // Back to no benchmark, since the check would otherwise answer 409 ahead of the 422 for an
  // absent Studio.
  engine_->studio().auto_config().update([](engine::AutoConfigRecord& r) { r.state = std::monostate{}; });

  without_studio();
  const auto none = call("POST", "/studio/engine/restart");
  EXPECT_EQ(none.status, 422);
  EXPECT_EQ(code(none), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
