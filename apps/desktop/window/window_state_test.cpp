/*
 * Checks saving and loading against real files in a temporary folder.
 */
#include "apps/desktop/window/window_state.hpp"

#include <gtest/gtest.h>

#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

TEST(WindowState, ASavedStateComesBackAndABadFileGivesNone) {
  store::testing::TempFolder dir;
  // The "data" folder isn't made here, so the save below has to create it.
  const auto path = window_state_path(dir.path() / "data");
  EXPECT_EQ(load_window_state(path), std::nullopt);
  const WindowState state{-20, 40, 1000, 700, true, false};
  save_window_state(path, state);
  EXPECT_EQ(load_window_state(path), state);

  // Height 700 was accepted above, so the width of 100 is what gets this one refused.
  store::testing::write_plain(path, R"({"x":0,"y":0,"width":100,"height":700,"maximized":false,"fullscreen":false})");
  EXPECT_EQ(load_window_state(path), std::nullopt);  // below the window's minimum size
  store::testing::write_plain(path, "{\"x\":");
  EXPECT_EQ(load_window_state(path), std::nullopt);
}

}  // namespace
}  // namespace corvalith::desktop
