/*
 * Checks the mapping from CSS names to cursor shapes with at least one name from every family, so
 * a shape put in the wrong row shows up. "Grab" pins down that case matters, and "zoom-in" that a
 * name in no family gets the arrow.
 */
#include "apps/desktop/window/view_window.hpp"

#include <X11/cursorfont.h>
#include <gtest/gtest.h>

namespace corvalith::desktop {
namespace {

TEST(ViewCursor, EachCssFamilyGivesItsOneShapeAndAnythingElseTheArrow) {
  const std::pair<std::string_view, unsigned> cases[] = {
      {"grab", XC_fleur},
      {"all-scroll", XC_fleur},
      {"text", XC_xterm},
      {"pointer", XC_hand2},
      {"no-drop", XC_X_cursor},
      {"not-allowed", XC_X_cursor},
      {"row-resize", XC_sb_v_double_arrow},
      {"w-resize", XC_sb_h_double_arrow},
      {"se-resize", XC_bottom_right_corner},
      {"sw-resize", XC_bottom_left_corner},
      {"nesw-resize", XC_bottom_left_corner},
      {"crosshair", XC_crosshair},
      {"Grab", XC_left_ptr},
      {"zoom-in", XC_left_ptr},
      {"", XC_left_ptr},
  };
  for (const auto& [css, shape] : cases) EXPECT_EQ(view_cursor_shape(css), shape) << css;
}

}  // namespace
}  // namespace corvalith::desktop
