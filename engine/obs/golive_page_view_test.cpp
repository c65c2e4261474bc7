// The go-live view keeps two facts of the Studio up to date: its video,
// fetched once, and its outputs' status, asked only while it streams for go-live.
#include "engine/obs/golive_page_view.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {
namespace {

// A Studio host that answers at once and counts the two questions the view may put to it, so a
// test can tell a kept answer from one asked for again.
class CountingHost final : public studio::StudioHost {
 public:
  std::atomic<int> settings_calls{0};
  std::atomic<int> status_calls{0};
  std::string debug_form() const override { return "CountingHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioSettings> settings() override {
    ++settings_calls;
    studio::StudioSettings s;
    s.width = 1280;
    s.height = 720;
    co_return s;
  }
  studio::HostTask<std::optional<json::Value>> outputs_status() override {
    ++status_calls;
    co_return json::Value{{"main", "live"}};
  }
};

class GoLivePageView : public testing::EngineTest {};

TEST_F(GoLivePageView, TheStudiosVideoIsReadOnceAndItsOutputsOnlyWhileItStreams) {
  auto host = std::make_shared<CountingHost>();
  set_studio_host(*engine_, host);
  GoLiveState& state = engine_->golive();
  // A value is put in beforehand, so that finding none later shows the view cleared it and didn't
  // merely leave it alone.
  state.studio_outputs_status.set(json::Value("stale"));

  (void)run(golive_view(engine_));
  (void)run(golive_view(engine_));
  // Two views, one call: the first stored the profile made from 1280 by 720, and the second found
  // it and returned before asking the host.
  EXPECT_EQ(host->settings_calls.load(), 1);
  ASSERT_TRUE(state.video_profile.get());
  EXPECT_EQ(state.video_profile.get()->canvas_width, 1280u);
  EXPECT_EQ(host->status_calls.load(), 0) << "the outputs are off";
  EXPECT_FALSE(state.studio_outputs_status.get());

  // With the switch on, the next view asks the host once and its answer takes the place of none.
  state.studio_outputs_on.store(true);
  (void)run(golive_view(engine_));
  EXPECT_EQ(host->status_calls.load(), 1);
  EXPECT_EQ(state.studio_outputs_status.get(), json::Value({{"main", "live"}}));
}

TEST_F(GoLivePageView, WithoutAStudioTheViewStillCarriesTheSavedSwitches) {
  engine_->golive().config.update([](golive::GoLiveConfig& c) {
    c.protect = false;
    c.auto_quality = false;
    c.advanced.keep_free_pct = 35;
  });
  // The switch is on but no host was set, so the status is still written, as none, and the stale
  // value goes.
  engine_->golive().studio_outputs_on.store(true);
  engine_->golive().studio_outputs_status.set(json::Value("stale"));
  const auto view = run(golive_view(engine_));
  EXPECT_FALSE(view.protect);
  EXPECT_FALSE(view.auto_quality);
  EXPECT_EQ(view.advanced.keep_free_pct, 35);
  EXPECT_EQ(view.cut.config.width, 1080u);
  EXPECT_FALSE(view.ingest) << "no local ingest: OBS can't point here";
  EXPECT_FALSE(view.obs.points_here);
  EXPECT_FALSE(engine_->golive().studio_outputs_status.get());
  // The profile stays unset without a host rather than being filled with defaults, so a later view
  // can still fetch it.
  EXPECT_FALSE(engine_->golive().video_profile.get());
}

}  // namespace
}  // namespace corvalith::engine
