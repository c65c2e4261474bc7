// Outputs with a scale filter take the picture of the canvas they draw from, stretched,
// in the engine's frame on the card: a 1920 x 1080 program whose left half is white.
#include <gtest/gtest.h>

#include <map>

#include "ziroraraz/engine/engine_test_support.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"

namespace corvalith::ziroraraz {
namespace {

// The card's renderer, counting the canvases it composes.
class CountingRenderer final : public EngineRenderer {
 public:
  explicit CountingRenderer(std::shared_ptr<EngineRenderer> inner) : inner_(std::move(inner)) {}
  std::expected<void, EngineError> upload(SourceId source, const SourcePicture& picture) override {
    return inner_->upload(source, picture);
  }
  void forget(SourceId source) override { inner_->forget(source); }
  EngineResult<std::unique_ptr<PendingCanvas>> compose(const std::vector<DrawItem>& items, std::uint32_t w,
                                                       std::uint32_t h) override {
    composed++;
    return inner_->compose(items, w, h);
  }
  EngineResult<std::unique_ptr<PendingCanvas>> compose_transition(const TransitionFrame& frame) override {
    composed++;
    return inner_->compose_transition(frame);
  }
  EngineResult<RgbaImage> draw_rgba(const std::vector<DrawItem>& items, std::uint32_t w, std::uint32_t h) override {
    return inner_->draw_rgba(items, w, h);
  }
  EngineResult<RgbaImage> draw_transition_rgba(const TransitionFrame& frame) override {
    return inner_->draw_transition_rgba(frame);
  }
  std::uint32_t max_texture_side() const override { return inner_->max_texture_side(); }
  std::shared_ptr<Compositor> compositor() const override { return inner_->compositor(); }

  int composed = 0;

 private:
  std::shared_ptr<EngineRenderer> inner_;
};

struct Output {
  std::uint8_t audience;  // 1 a stream, 2 a recording
  std::uint32_t width, height;
  OutputScaling scaling;
};

struct Frame {
  std::map<OutputId, Nv12Frame> pictures;
  int composed = 0;
};

// One frame of the program with a white 960 x 1080 item at the top left, shown to
// `item_audience`, for the outputs.
Frame run_frame(std::uint8_t item_audience, const std::vector<Output>& outputs) {
  const EngineParams params;  // 1920 x 1080 at 30
  // One card renderer for every case: making a compositor costs.
  static const auto card = make_compositor_renderer(params);
  EXPECT_TRUE(card) << engine_error_text(card.error());
  if (!card) return {};
  auto renderer = std::make_shared<CountingRenderer>(*card);
  testing::ManualClock clock;
  auto shared = std::make_shared<EngineShared>();
  shared->renderer = renderer;
  shared->clock = &clock;
  auto& st = shared->state;
  st.params = params;
  auto& source = st.sources[1];
  source.pending = RgbaPicture{std::make_shared<std::vector<std::uint8_t>>(2 * 2 * 4, 255), 2, 2};
  SceneItem white;
  white.source_id = 1;
  white.audience = item_audience;
  white.placement.scale_x = 480;
  white.placement.scale_y = 540;
  st.scenes["S"] = {white};
  st.on_air_scene = "S";
  Frame out;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const auto id = static_cast<OutputId>(i + 1);
    FrameTap tap;
    tap.id = id;
    tap.spec.width = outputs[i].width;
    tap.spec.height = outputs[i].height;
    tap.spec.audience = outputs[i].audience;
    tap.consumer = [&out, id](const Nv12Frame& picture, std::uint64_t) { out.pictures[id] = picture; };
    OutputRecord record;
    record.kind = outputs[i].audience == kAudienceStream ? OutputKind::Stream : OutputKind::Record;
    record.canvas = tap.spec;
    record.scaling = outputs[i].scaling;
    st.outputs.emplace(id, record);
    st.frame_taps.push_back(std::move(tap));
  }
  run_engine_frame(*shared, FrameTiming{clock.now_ns(), 0, clock.now_ns()});
  {
    // Every picture of the frame leaves the card before the test ends.
    std::lock_guard guard(shared->lock);
    drain_frame_jobs(*shared);
  }
  out.composed = renderer->composed;
  return out;
}

int luma_at(const Nv12Frame& f, std::uint32_t x) { return f.y[std::size_t{f.height / 2} * f.width + x]; }

constexpr OutputScaling kBicubicOffCanvas{1920, 1080, 3};
constexpr OutputScaling kNone{};

TEST(ScaledOutputsInFrame, AScaledOutputTakesItsCanvasStretchedAndAnUnscaledOneComposesItsOwn) {
  struct Case {
    const char* what;
    OutputScaling scaling;
    int luma_at_800;  // the canvas stretched: past the middle, black; composed at 1280: still white
  };
  for (const auto& c : {Case{"bicubic off the 1920 x 1080 canvas", kBicubicOffCanvas, 16},
                        Case{"no filter: composed at 1280 x 720", kNone, 235},
                        Case{"a base of 0 is the engine's canvas", {0, 0, 3}, 16}}) {
    const auto frame = run_frame(kAudienceBoth, {{kAudienceStream, 1280, 720, c.scaling}});
    ASSERT_TRUE(frame.pictures.contains(1)) << c.what;
    const auto& p = frame.pictures.at(1);
    ASSERT_EQ(p.width, 1280U) << c.what;
    ASSERT_EQ(p.height, 720U) << c.what;
    EXPECT_NEAR(luma_at(p, 600), 235, 2) << c.what;
    EXPECT_NEAR(luma_at(p, 800), c.luma_at_800, 2) << c.what;
    EXPECT_NEAR(luma_at(p, 1200), 16, 2) << c.what;
    EXPECT_EQ(frame.composed, 1) << c.what;
  }
}

TEST(ScaledOutputsInFrame, AScaledStreamSharesTheRecordingsCanvasUnlessAnItemIsTheRecordingsOnly) {
  struct Case {
    std::uint8_t item_audience;
    int composed;
    int stream_luma;  // left half of the stream
  };
  for (const auto& c : {Case{kAudienceBoth, 1, 235}, Case{kAudienceRecording, 2, 16}}) {
    const auto frame =
        run_frame(c.item_audience, {{kAudienceRecording, 1920, 1080, kNone}, {kAudienceStream, 1280, 720, kBicubicOffCanvas}});
    ASSERT_TRUE(frame.pictures.contains(1) && frame.pictures.contains(2)) << int(c.item_audience);
    EXPECT_NEAR(luma_at(frame.pictures.at(1), 600), 235, 2) << int(c.item_audience);
    EXPECT_NEAR(luma_at(frame.pictures.at(2), 300), c.stream_luma, 2) << int(c.item_audience);
    EXPECT_EQ(frame.composed, c.composed) << int(c.item_audience);
  }
}

TEST(ScaledOutputsInFrame, AnOutputWhoseCanvasHasNoPictureTakesNoneThisFrame) {
  // A canvas wider than any card takes fails to compose; its output takes no picture
  // (the canvas's failure is logged for it).
  const auto frame = run_frame(kAudienceBoth, {{kAudienceStream, 1280, 720, {32768, 1080, 3}}});
  EXPECT_FALSE(frame.pictures.contains(1));
  EXPECT_EQ(frame.composed, 1);
}

}  // namespace
}  // namespace corvalith::ziroraraz
