/*
 * Feeds made-up X events through view_inputs and compares the reports as short text lines, so no
 * window or X server is needed. The two table tests check the button and wheel mappings alone; the
 * others run sequences in which one pointer state lives through every event, since held buttons,
 * double clicks and owed leaves depend on what came before.
 */
#include "apps/desktop/window/view_pointer.hpp"

#include <X11/X.h>
#include <gtest/gtest.h>

namespace corvalith::desktop {
namespace {

// kind, button, buttons, x, y, dx, dy in one line, for comparing sequences.
std::string line(const ViewInput& in) {
  // Coordinates are cut to whole numbers and the modifiers are left out, so a test of shift, ctrl
  // or alt has to read the report itself.
  return in.kind + " " + std::to_string(in.button) + " " + std::to_string(in.buttons) + " " +
         std::to_string(static_cast<int>(in.x)) + "," + std::to_string(static_cast<int>(in.y)) + " " +
         std::to_string(static_cast<int>(in.dx)) + "," + std::to_string(static_cast<int>(in.dy));
}

// Keeps the pointer state and gathers the lines across calls. With the corner at 300,150 and scale
// 1, a press at 10,5 reads 310,155.
struct Reports {
  ViewPointer pointer{.left = 300, .top = 150, .scale = 1};
  DoubleClickRule rule{400, 5};
  std::vector<std::string> lines;
  void operator()(PointerKind kind, unsigned button, unsigned state, int x, int y, std::uint32_t time = 0) {
    for (const auto& in : view_inputs(pointer, {kind, button, state, x, y, time}, rule)) lines.push_back(line(in));
  }
};

TEST(ViewPointer, ButtonsHeldAreReportedAsThePageCountsThem) {
  const std::pair<unsigned, std::uint16_t> cases[] = {
      {0, 0},
      {Button1Mask, 1},
      {Button3Mask, 2},
      {Button2Mask, 4},
      {Button1Mask | Button2Mask | Button3Mask, 7},
      {Button4Mask | Button5Mask | ShiftMask, 0},
  };
  for (const auto& [state, held] : cases) EXPECT_EQ(held_buttons(state), held) << state;
}

TEST(ViewPointer, WheelNotchesAreAHundredEachWithForwardUpwards) {
  EXPECT_EQ(wheel_amounts(Button4), (std::pair{0.0, -100.0}));
  EXPECT_EQ(wheel_amounts(Button5), (std::pair{0.0, 100.0}));
  EXPECT_EQ(wheel_amounts(6), (std::pair{-100.0, 0.0}));
  EXPECT_EQ(wheel_amounts(7), (std::pair{100.0, 0.0}));
  EXPECT_EQ(wheel_amounts(Button1), std::nullopt);
  EXPECT_EQ(wheel_amounts(8), std::nullopt);
}

TEST(ViewPointer, PressesAndReleasesReportTheButtonsHeldAfterThem) {
  Reports run;
  run(PointerKind::Press, Button1, 0, 10, 5);
  run(PointerKind::Press, Button3, Button1Mask, 10, 5, 1000);
  run(PointerKind::Release, Button1, Button1Mask | Button3Mask, 10, 5, 1100);
  run(PointerKind::Release, Button3, Button3Mask, 10, 5, 1200);
  run(PointerKind::Press, Button2, 0, 1, 2, 1300);
  run(PointerKind::Press, 8, 0, 1, 2, 1400);  // a side button: nothing
  // The wheel press reports the middle button still held, and its release adds no line.
  run(PointerKind::Press, Button5, Button2Mask, 1, 2, 1500);
  run(PointerKind::Release, Button5, Button2Mask, 1, 2, 1500);
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{"down 0 1 310,155 0,0", "down 2 3 310,155 0,0", "up 0 2 310,155 0,0",
                                      "up 2 0 310,155 0,0", "down 1 4 301,152 0,0", "wheel 0 4 301,152 0,100"}));
}

TEST(ViewPointer, TheSecondLeftPressCloseInTimeAndPlaceIsADoubleClickAndTheThirdIsNot) {
  Reports run;
  run(PointerKind::Press, Button1, 0, 10, 10, 1000);
  run(PointerKind::Release, Button1, Button1Mask, 10, 10, 1050);
  // Exactly on the time limit, 400 ms after the first, and 4 pixels off each way, within the 5
  // allowed.
  run(PointerKind::Press, Button1, 0, 14, 6, 1400);
  run(PointerKind::Release, Button1, Button1Mask, 14, 6, 1450);
  // Only 100 ms later in the same place, yet a plain "down": the double click used up the stored
  // press.
  run(PointerKind::Press, Button1, 0, 14, 6, 1500);
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{"down 0 1 310,160 0,0", "up 0 0 310,160 0,0", "down 0 1 314,156 0,0",
                                      "dblclick 0 1 314,156 0,0", "up 0 0 314,156 0,0", "down 0 1 314,156 0,0"}));

  const std::pair<const char*, std::array<int, 3>> apart[] = {
      {"too late", {401, 10, 10}}, {"too far across", {100, 16, 10}}, {"too far down", {100, 10, 4}}};
  // Each case passes one limit by one, 401 ms or 6 pixels, and keeps within the others. The last
  // moves up, so the distance must ignore the sign.
  for (const auto& [name, second] : apart) {
    Reports slow;
    slow(PointerKind::Press, Button1, 0, 10, 10, 5000);
    slow(PointerKind::Press, Button1, 0, second[1], second[2], 5000 + second[0]);
    EXPECT_EQ(slow.lines.size(), 2U) << name;
  }
  // Another button between the two breaks the pair.
  Reports broken;
  // The left presses are 100 ms apart and would pair, giving a fourth line, had the right press
  // not cleared the first.
  broken(PointerKind::Press, Button1, 0, 10, 10, 100);
  broken(PointerKind::Press, Button3, 0, 10, 10, 150);
  broken(PointerKind::Press, Button1, 0, 10, 10, 200);
  EXPECT_EQ(broken.lines.size(), 3U);
}

TEST(ViewPointer, OneLeaveAfterMovesAtTheWindowsCornerAndNoneWhileAButtonHolds) {
  Reports run;
  // At 1.5 the corner 300,150 becomes 200,100 on the page, and the move to 30,15 becomes 330 / 1.5
  // = 220 and 165 / 1.5 = 110.
  run.pointer.scale = 1.5;
  run(PointerKind::Leave, 0, 0, 4, 4);  // never inside: nothing owed
  run(PointerKind::Motion, 0, ShiftMask, 30, 15);
  run(PointerKind::Leave, 0, 0, -1, 4);
  // The leave before it paid what was owed, so this one reports nothing.
  run(PointerKind::Leave, 0, 0, -1, 4);
  run(PointerKind::Motion, 0, Button1Mask, 3, 0);
  run(PointerKind::Leave, 0, Button1Mask, -2, 0);  // grabbed: not yet
  run(PointerKind::Leave, 0, 0, -2, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"move 0 0 220,110 0,0", "leave 0 0 200,100 0,0",
                                                 "move 0 1 202,100 0,0", "leave 0 0 200,100 0,0"}));
  const auto moved =
      view_inputs(run.pointer, {PointerKind::Motion, 0, ShiftMask | ControlMask | Mod1Mask, 0, 0, 0}, run.rule);
  ASSERT_EQ(moved.size(), 1U);
  EXPECT_TRUE(moved[0].shift && moved[0].ctrl && moved[0].alt);
}

}  // namespace
}  // namespace corvalith::desktop
