#include "engine/golive_tasks/changes/quality_options.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "base/json/json.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "studio/host/outputs/stream_output_info.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;
using golive::DestinationKind;
using golive::VideoCodec;

// A Studio that is open and reports a Mac with a 720 × 1280 vertical canvas.
class MacHost final : public studio::StudioHost {
 public:
  // Read by each status() call, so the test can close the Studio between two requests.
  bool open = true;
  std::string debug_form() const override { return "MacHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioStatus> status() override { co_return studio::StudioStatus{.open = open}; }
  studio::HostTask<std::optional<studio::StreamOutputInfo>> stream_output_info() override {
    studio::StreamOutputInfo info;
    info.os = "macos";
    info.stream_encoder = "h264_videotoolbox";
    info.cores = 8;
    info.vertical_on = true;
    // Odd on purpose: the response must give 720, while the even height of 1280 stays as it is.
    info.vertical_width = 721;
    info.vertical_height = 1280;
    co_return info;
  }
};

// Every field stays false, as when OBS gives no answer.
async::Task<ObsStreamTarget> obs_silent(EngineRef, std::optional<std::string>) { co_return ObsStreamTarget{}; }
async::Task<ObsStreamTarget> obs_streaming(EngineRef, std::optional<std::string>) {
  // to_ingest stays false, so OBS must be named as the source by its running output alone.
  co_return ObsStreamTarget{.answered = true, .active = true};
}

class QualityOptionsOp : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
    golive::GoLiveConfig config;
    config.destinations = {{.id = "y", .kind = DestinationKind::Youtube, .enabled = true},
                           {.id = "v", .kind = DestinationKind::Custom, .url = "rtmp://v.example/live",
                            .enabled = true, .canvas = DestinationCanvas::Vertical}};
    set_golive_config(engine_->golive(), config);
  }
  // Kept by the fixture as well as given to the engine, so a test can change the host after SetUp.
  std::shared_ptr<MacHost> host_ = std::make_shared<MacHost>();
};

TEST_F(QualityOptionsOp, TheStudiosReportDecidesCodecsVerticalPictureAndSource) {
  const auto got = run(quality_options(engine_, obs_silent));
  EXPECT_EQ(got.source, golive::StreamSource::Studio) << "the Studio is open";
  ASSERT_TRUE(got.vertical);
  EXPECT_EQ(std::tie(got.vertical->width, got.vertical->height), std::tuple(720U, 1280U)) << "sides made even";
  EXPECT_NE(got.budget.source, golive::BudgetSource::Unknown) << "the report gives the budget";
  const auto& y = got.destinations.at("y");
  ASSERT_TRUE(y.custom_limits);
  // HEVC is offered because the report's system is "macos"; H.264 alone would mean that the report
  // was not used.
  EXPECT_EQ(y.custom_limits->codecs, (std::vector<VideoCodec>{VideoCodec::H264, VideoCodec::Hevc}));
  // The ladder is of the main encode's codec, named now that there is a choice.
  EXPECT_TRUE(std::ranges::all_of(y.options, [](const auto& o) { return o.id == "same_as_main" || o.id.ends_with("_h264"); }));
  EXPECT_TRUE(engine_->golive().output_info.get()) << "the report is kept";
  EXPECT_EQ(run(quality_options(engine_, obs_streaming)).source, golive::StreamSource::Obs)
      << "OBS streaming outranks an open Studio";
  host_->open = false;
  // With the Studio closed, OBS silent and no hub started, there is nothing left to name as the
  // source.
  EXPECT_EQ(run(quality_options(engine_, obs_silent)).source, golive::StreamSource::None);
}

}  // namespace
}  // namespace corvalith::engine
