#include "engine/studio_host/encodes/studio_encode_budget.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/json/json.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;

TEST(BudgetStreams, OnlyEnabledDestinationsAskForMore) {
  struct Case {
    const char* what;
    std::vector<DestinationConfig> destinations;
    BudgetStreams want;
  };
  // Fields left out keep their defaults: a row without a url is the platform case, and one without
  // a canvas isn't vertical. SRT, SRTLA and RIST addresses are direct kinds, so light is ignored
  // for them.
  const Case cases[] = {
      {"none", {}, {}},
      {"enhanced and light, both off", {{.id = "a", .enabled = false, .light = true, .enhanced = true}}, {}},
      {"enhanced", {{.id = "a", .enabled = true, .enhanced = true}}, {.enhanced = true}},
      {"light on a platform", {{.id = "a", .enabled = true, .light = true}}, {.light = true}},
      {"light over RTMP", {{.id = "a", .url = "rtmp://live.example/app", .enabled = true, .light = true}},
       {.light = true}},
      {"light over RTMPS", {{.id = "a", .url = "rtmps://live.example/app", .enabled = true, .light = true}},
       {.light = true}},
      {"light over SRT", {{.id = "a", .url = "srt://relay.example:9000", .enabled = true, .light = true}}, {}},
      {"light over SRTLA", {{.id = "a", .url = "srtla://relay.example:5000", .enabled = true, .light = true}}, {}},
      {"light over RIST", {{.id = "a", .url = "rist://relay.example:1968", .enabled = true, .light = true}}, {}},
      {"light on the vertical canvas",
       {{.id = "a", .enabled = true, .canvas = DestinationCanvas::Vertical, .light = true}}, {}},
      {"one of each",
       {{.id = "a", .enabled = true, .enhanced = true}, {.id = "b", .enabled = true, .light = true}},
       {.enhanced = true, .light = true}},
  };
  for (const auto& c : cases) {
    golive::GoLiveConfig config;
    config.destinations = c.destinations;
    // The row's name goes into the message, since all rows fail on this same line.
    EXPECT_EQ(budget_streams(config), c.want) << c.what;
  }
}

// Dereferences the result unchecked, so it is only for literals known to be valid JSON.
json::Value parse(std::string_view text) { return *json::parse_value(text); }

// A Studio that answers the budget with its own verdict and, when it has one, a report.
class BudgetHost final : public studio::StudioHost {
 public:
  // Starts as an error, so a test that sets nothing gets a Studio whose report can't be read. An
  // empty optional is the other way to have no report, and the refresh test sets that one.
  studio::HostResult<std::optional<studio::StreamOutputInfo>> report = std::unexpected(std::string("no report"));
  json::Value verdict = parse(R"({"level":"ok","budget_mpx":300,"shared":false})");
  // Lets a test prove that refused settings never got as far as encode_budget.
  int budget_asked = 0;

  std::string debug_form() const override { return "BudgetHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<std::optional<studio::StreamOutputInfo>> stream_output_info() override { co_return report; }
  studio::HostTask<json::Value> encode_budget(std::optional<json::Value>, bool, bool) override {
    ++budget_asked;
    co_return verdict;
  }
};

class StudioEncodeBudget : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
    golive::GoLiveConfig config;
    // One main-canvas and one vertical destination, so the plan can't serve both with a single
    // encode. The first one's brand brings it down to 720p30.
    config.destinations = {{.id = "a", .kind = golive::DestinationKind::Custom, .url = "rtmp://a.example/live",
                            .enabled = true, .brand = "instagram"},
                           {.id = "v", .kind = golive::DestinationKind::Custom, .url = "rtmp://v.example/live",
                            .enabled = true, .canvas = DestinationCanvas::Vertical}};
    // Pinned because estimate_encode_budget takes this flag, and the expected figures rest on that
    // estimate.
    config.auto_quality = false;
    set_golive_config(engine_->golive(), config);
    // The entry name is "golive_dest_" followed by the destination's id.
    ASSERT_TRUE(engine_->secrets().set("golive_dest_a", "key-a"));
    ASSERT_TRUE(engine_->secrets().set("golive_dest_v", "key-v"));
  }
  std::shared_ptr<BudgetHost> host_ = std::make_shared<BudgetHost>();
};

TEST_F(StudioEncodeBudget, WithoutAReportTheStudiosOwnAnswerGoesOutAsItIs) {
  const auto got = run(studio_encode_budget(*engine_, std::nullopt));
  ASSERT_TRUE(got);
  // Compares the whole JSON, so even one added figure would fail the test.
  EXPECT_EQ(*got, host_->verdict);
}

TEST_F(StudioEncodeBudget, AReportAddsThePlansFiguresAndIsKept) {
  host_->report = studio::StreamOutputInfo{.os = "linux", .stream_encoder = "h264_vaapi", .cores = 8, .vertical_on = true};
  const auto answer = run(studio_encode_budget(*engine_, std::nullopt));
  ASSERT_TRUE(answer);
  const auto& got = *answer;
  EXPECT_EQ(got["level"], "ok");
  // The Studio's verdict said 300, so 250 shows that the engine's estimate took its place.
  EXPECT_EQ(got["budget_mpx"], 250.0);
  EXPECT_EQ(got["budget_source"], "hw_default");
  EXPECT_EQ(got["max_sessions"], 3U);
  // Instagram's 720p30 encode and the vertical one.
  EXPECT_EQ(got["group_count"], 2U);
  EXPECT_EQ(got["used_sessions"], 2U);
  // The exact value is 62.208; vertical_mpx goes out rounded to a whole number.
  EXPECT_EQ(got["vertical_mpx"], 62.0);  // 1080 x 1920 at 30
  EXPECT_EQ(got["shared"], false) << "the Studio's own members stay";
  // The cache was empty before, so the report can only have come from this call's refresh.
  ASSERT_TRUE(engine_->golive().output_info.get());
  EXPECT_EQ(engine_->golive().output_info.get()->stream_encoder, "h264_vaapi");
}

TEST_F(StudioEncodeBudget, TheRefreshAnswersTheCacheWhenTheStudioCantSay) {
  // The default report is an error and the cache is empty, so there is nothing to answer with.
  EXPECT_FALSE(run(refresh_studio_output_info(*engine_))) << "nothing cached yet";
  host_->report = studio::StreamOutputInfo{.os = "linux", .stream_encoder = "h264_vaapi"};
  EXPECT_EQ(run(refresh_studio_output_info(*engine_))->stream_encoder, "h264_vaapi");
  // First the Studio is there but its report is empty, then there is no Studio at all. Both must
  // answer the report cached above.
  for (const bool gone : {false, true}) {
    host_->report = std::optional<studio::StreamOutputInfo>();
    if (gone) set_studio_host(*engine_, nullptr);
    const auto got = run(refresh_studio_output_info(*engine_));
    ASSERT_TRUE(got) << (gone ? "no Studio" : "no report");
    EXPECT_EQ(got->stream_encoder, "h264_vaapi");
  }
}

TEST_F(StudioEncodeBudget, WhatIfSettingsAreWeighedInPlaceOfTheStudios) {
  // The report names a hardware encoder, so "cpu_default" below can only come from the settings
  // handed in.
  host_->report = studio::StreamOutputInfo{.os = "linux", .stream_encoder = "h264_vaapi", .cores = 4};
  auto settings = parse(R"({"encoder":"software","width":1280,"height":720,"fps":30})");
  const auto answer = run(studio_encode_budget(*engine_, settings));
  ASSERT_TRUE(answer);
  const auto& got = *answer;
  EXPECT_EQ(got["budget_source"], "cpu_default") << "a software encoder is weighed on the processor";
  EXPECT_EQ(got["budget_mpx"], 125.0);
  EXPECT_EQ(got["max_sessions"], 1U);
  EXPECT_EQ(got["level"], "over") << "one session for two encodes";
}

TEST_F(StudioEncodeBudget, WhatIfSettingsOutsideTheLimitsNeverReachTheStudio) {
  // 29 fps isn't among the rates the limits allow. The settings still read as Studio settings, so
  // it is the limits check that refuses them.
  const auto got = run(studio_encode_budget(*engine_, parse(R"({"fps":29})")));
  EXPECT_FALSE(got);
  EXPECT_EQ(host_->budget_asked, 0);
}

}  // namespace
}  // namespace corvalith::engine
