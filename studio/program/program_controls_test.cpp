// Studio Mode's cut, the T-bar and the fade to black read back as frames the real
// engine composes on lavapipe.
#include "studio/program/program_controls.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "studio/edits/program_scenes.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {
namespace {

using testing::stage_of;

// Each colour source is as large as the 64x36 canvas, so the centre pixel tells which scene is on
// air. The fade's 100 ms fit well within the 2 s that settles_on waits.
constexpr std::string_view kCollection = R"j({"current_program_scene":"Red","current_scene":"Red","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"R","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"G","settings":{"color":4278255360,"width":64,"height":36}},
  {"id":"scene","versioned_id":"scene","name":"Red","settings":{"id_counter":1,"items":[{"name":"R","id":1,"align":5}]}},
  {"id":"scene","versioned_id":"scene","name":"Green","settings":{"id_counter":1,"items":[{"name":"G","id":1,"align":5}]}}],
  "transitions":[{"id":"fade_transition","name":"Fade","duration":100,"settings":{}}],
  "current_transition":"Fade","transition_duration":100})j";

using Colour = std::array<int, 3>;
constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 255, 0};
constexpr Colour kBlack{0, 0, 0};

Colour centre(ziroraraz::MediaEngine& engine) {
  const auto picture = engine.program_picture();
  if (!picture) return {-1, -1, -1};
  // Four bytes a pixel, row after row: at 64x36 the centre is row 18, column 32, so (18 * 64 + 32)
  // * 4 = 4736.
  const auto at = (std::size_t{picture->height / 2} * picture->width + picture->width / 2) * 4;
  return {picture->bytes[at], picture->bytes[at + 1], picture->bytes[at + 2]};
}

// Each channel may be off by up to 8, so 247, 8, 0 still counts as red.
bool near(Colour a, Colour b) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(a[k] - b[k]) > 8) return false;
  return true;
}

// The frame once a transition has had its time (2 s at most).
bool settles_on(ziroraraz::MediaEngine& engine, Colour want) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    if (near(centre(engine), want)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The steps build on one another, so their order matters. Red starts on air with Green in the
// preview; the T-bar swaps them, the cut swaps them back, and the fade to black then has Red to
// return to.
TEST(ProgramControls, CutTbarAndFadeToBlackAsFrames) {
  auto stage = stage_of(kCollection, Canvas{64, 36, 30});
  // No engine has been started yet, which is what makes this false; the two refusals below don't
  // need one either.
  EXPECT_FALSE(black_state(*stage));
  EXPECT_EQ(tbar_move(*stage, 0.3F, false).error().text, "Studio Mode is off.");
  EXPECT_EQ(studio_mode_cut(*stage).error().text, "Studio Mode is off.");
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  // Red must be seen on air first, or finding it again after the T-bar's short move would prove
  // nothing.
  ASSERT_TRUE(settles_on(**engine, kRed));

  set_studio_mode(*stage, true);
  ASSERT_TRUE(set_preview_scene(*stage, "Green"));
  // Held positions are brought within 0 to 1, and nothing is taken while the bar is held, even at
  // the far end.
  EXPECT_EQ(*tbar_move(*stage, 1.7F, false), (TbarPosition{1.0F, true}));
  EXPECT_EQ(*tbar_move(*stage, -0.2F, false), (TbarPosition{0.0F, true}));
  // Just under one half: the bar goes back to 0 and Red stays on air.
  EXPECT_EQ(*tbar_move(*stage, 0.49F, true), (TbarPosition{0.0F, false}));
  EXPECT_TRUE(near(centre(**engine), kRed));
  // Let go at one half: the preview goes on air with the collection's fade.
  EXPECT_EQ(*tbar_move(*stage, 0.5F, true), (TbarPosition{0.0F, false}));
  EXPECT_TRUE(settles_on(**engine, kGreen));
  // The cut takes what is now the preview (the scene that was on air) at once.
  ASSERT_TRUE(studio_mode_cut(*stage));
  EXPECT_TRUE(settles_on(**engine, kRed));

  EXPECT_EQ(default_transition(*stage), (DefaultTransition{"fade_transition", 100}));
  // The collection's 100 ms are raised to 300 ms for this fade, still well within the wait.
  EXPECT_EQ(toggle_black(*stage), true);
  EXPECT_TRUE(black_state(*stage));
  EXPECT_TRUE(settles_on(**engine, kBlack));
  EXPECT_EQ(toggle_black(*stage), false);
  EXPECT_TRUE(settles_on(**engine, kRed));
}

// The collection has no transitions at all; only the kind of the answer is checked, not its
// duration.
TEST(ProgramControls, WithoutTransitionsTheDefaultIsAFade) {
  auto stage = stage_of(R"j({"sources":[]})j");
  EXPECT_EQ(default_transition(*stage).kind, "fade_transition");
}

}  // namespace
}  // namespace corvalith::studio
