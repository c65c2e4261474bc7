// A stream and a recording of the same scene share one rendering unless something in
// the scene, nested scenes included, shows to one of them only.
#include <gtest/gtest.h>

#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

// Puts S on air with Inner nested in it, runs one frame for a stream and a recording, and returns
// how many pictures were composed. `recording_only_visible` sets the side item's visibility
// whatever `nested_show` is, so the stream-only case uses it too.
int renderings_per_frame(bool recording_only_visible, std::uint8_t nested_show) {
  auto shared = std::make_shared<EngineShared>();
  auto renderer = std::make_shared<testing::TestRenderer>();
  testing::ManualClock clock;
  shared->renderer = renderer;
  shared->clock = &clock;
  auto& st = shared->state;
  st.params.fps = 30;
  SceneItem both;
  both.source_id = 1;
  SceneItem side_only;
  side_only.source_id = 2;
  side_only.audience = nested_show;
  side_only.visible = recording_only_visible;
  SceneItem nested;
  nested.scene = "Inner";
  st.scenes["Inner"] = {both, side_only};
  st.scenes["S"] = {nested};
  st.on_air_scene = "S";
  // Both taps ask for the same size, so audience is the only setting that can keep them from
  // sharing.
  for (std::uint8_t audience : {kAudienceStream, kAudienceRecording}) {
    FrameTap tap;
    tap.id = audience;
    tap.spec.width = 64;
    tap.spec.height = 36;
    tap.spec.audience = audience;
    tap.consumer = [](const Nv12Frame&, std::uint64_t) {};
    st.frame_taps.push_back(std::move(tap));
  }
  run_engine_frame(*shared, FrameTiming{clock.now_ns(), 0, clock.now_ns()});
  // The jobs are drained before the count is read, so renderings still under way aren't missed.
  drain_frame_jobs(*shared);
  return renderer->composed.load();
}

TEST(SharedRenderings, OnePictureServesBothSidesUnlessAVisibleItemShowsToOneOnly) {
  struct Case {
    bool visible;
    std::uint8_t show;
    int renderings;
  };
  // A hidden recording-only item leaves one rendering and a visible one makes two; 0 ties the item
  // to neither side.
  for (const auto& c : {Case{false, kAudienceRecording, 1}, Case{true, 0, 1}, Case{true, kAudienceRecording, 2},
                        Case{true, kAudienceStream, 2}}) {
    EXPECT_EQ(renderings_per_frame(c.visible, c.show), c.renderings) << c.visible << " show " << int(c.show);
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
