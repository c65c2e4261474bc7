/*
 * Checks scaling_after_picture_change alone, without an engine or encoder: each case fills an
 * output's record as it stood before the change and compares the base and filter that come back.
 */
#include "ziroraraz/engine/engine_state.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

// A stream's picture changes while live on a 1920 x 1080 canvas.
TEST(OutputScaling, ALivePictureChangeKeepsTheBaseAndPicksTheFilter) {
  struct Case {
    const char* what;
    bool own_scene;
    std::uint32_t old_w, old_h;
    OutputScaling before;
    std::uint32_t new_w, new_h;
    OutputScaling after;
  };
  // In the first case 1280 x 720 differs from the 1920 x 1080 base and no filter was set, so the
  // bicubic one, 3, is taken.
  const Case cases[] = {
      {"program output scaled down", false, 1920, 1080, {1920, 1080, kNoScaling}, 1280, 720, {1920, 1080, 3}},
      {"program output back to the canvas", false, 1280, 720, {1920, 1080, 4}, 1920, 1080, {1920, 1080, kNoScaling}},
      {"program output keeps its filter", false, 1280, 720, {1920, 1080, 4}, 960, 540, {1920, 1080, 4}},
      {"scene output that scaled keeps its base", true, 720, 1280, {1080, 1920, 2}, 540, 960, {1080, 1920, 2}},
      {"scene output that didn't scale: its old size is the base", true, 1080, 1920, {0, 0, kNoScaling}, 720, 1280,
       {1080, 1920, 3}},
  };
  for (const auto& c : cases) {
    OutputRecord record;
    // A named scene is what sets a scene output apart; without one the base is the canvas.
    if (c.own_scene) record.canvas.scene = "Vertical";
    record.canvas.width = c.old_w;
    record.canvas.height = c.old_h;
    record.scaling = c.before;
    EXPECT_EQ(scaling_after_picture_change(record, 1920, 1080, c.new_w, c.new_h), c.after) << c.what;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
