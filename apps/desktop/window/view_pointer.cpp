/*
 * Turns one X pointer event at a time into the reports the page expects, none, one or two of them.
 * The event's kind picks the path, and each report gets its page coordinates, held buttons and
 * modifiers in one shared step. The caller keeps one pointer state per window and passes events in
 * the order they came, because the owed leave and the first press of a double click carry over
 * between calls.
 */
#include "apps/desktop/window/view_pointer.hpp"

#include <cmath>
#include <cstdlib>
#include <utility>
// Last: X's macros (None, Bool) would clash with the names above.
#include <X11/X.h>

namespace corvalith::desktop {

namespace {

constexpr unsigned kHeldMask = Button1Mask | Button2Mask | Button3Mask;

// 0 left, 1 middle, 2 right; none for the others.
std::optional<std::uint16_t> button_index(unsigned button) {
  if (button >= Button1 && button <= Button3) return static_cast<std::uint16_t>(button - Button1);
  return std::nullopt;
}

// Holds for buttons 1 to 3 only, so callers check button_index first; button 3 shifts Button1Mask
// by two, which is Button3Mask.
unsigned button_mask(unsigned button) { return Button1Mask << (button - Button1); }

ViewInput report(const ViewPointer& pointer, const char* kind, int x, int y, unsigned state) {
  // A zero, negative or non-finite scale counts as 1, which keeps the divisions below finite.
  const double scale = std::isfinite(pointer.scale) && pointer.scale > 0 ? pointer.scale : 1.0;
  ViewInput in;
  in.kind = kind;
  in.buttons = held_buttons(state);
  in.x = (x + pointer.left) / scale;
  in.y = (y + pointer.top) / scale;
  in.shift = (state & ShiftMask) != 0;
  in.ctrl = (state & ControlMask) != 0;
  in.alt = (state & Mod1Mask) != 0;
  return in;
}

bool second_press(ViewPointer& pointer, const PointerEvent& e, const DoubleClickRule& rule) {
  // Taken out before the test, so a matched pair leaves nothing behind for a third press to match.
  const auto last = std::exchange(pointer.last_left, std::nullopt);
  // The unsigned difference stays right when the server's millisecond counter wraps past zero.
  // Both limits are inclusive.
  if (last && e.time - last->time <= rule.time_ms && std::abs(e.x - last->x) <= rule.distance &&
      std::abs(e.y - last->y) <= rule.distance) {
    return true;
  }
  pointer.last_left = ViewPointer::Press{e.time, e.x, e.y};
  return false;
}

}  // namespace

std::uint16_t held_buttons(unsigned state) {
  std::uint16_t held = 0;
  if ((state & Button1Mask) != 0) held |= 1;
  if ((state & Button3Mask) != 0) held |= 2;
  if ((state & Button2Mask) != 0) held |= 4;
  return held;
}

std::optional<std::pair<double, double>> wheel_amounts(unsigned button) {
  switch (button) {
    case Button4:  // away from the user
      return std::pair{0.0, -100.0};
    case Button5:
      return std::pair{0.0, 100.0};
    case 6:  // tilted left
      return std::pair{-100.0, 0.0};
    case 7:
      return std::pair{100.0, 0.0};
    default:
      return std::nullopt;
  }
}

std::vector<ViewInput> view_inputs(ViewPointer& pointer, const PointerEvent& e, const DoubleClickRule& rule) {
  switch (e.kind) {
    case PointerKind::Motion:
      pointer.inside = true;
      return {report(pointer, "move", e.x, e.y, e.state)};
    case PointerKind::Leave:
      // While a button is held the grab keeps the pointer; its leave comes when it ends.
      if (!pointer.inside || (e.state & kHeldMask) != 0) return {};
      pointer.inside = false;
      return {report(pointer, "leave", 0, 0, 0)};
    case PointerKind::Press: {
      // X sends wheel notches as button presses, so they are sorted out first. They leave
      // last_left alone, and their releases fail button_index below.
      if (auto wheel = wheel_amounts(e.button)) {
        auto in = report(pointer, "wheel", e.x, e.y, e.state);
        in.dx = wheel->first;
        in.dy = wheel->second;
        return {in};
      }
      const auto index = button_index(e.button);
      if (!index) return {};
      auto down = report(pointer, "down", e.x, e.y, e.state | button_mask(e.button));
      down.button = *index;
      if (e.button != Button1) {
        pointer.last_left.reset();
        return {down};
      }
      if (!second_press(pointer, e, rule)) return {down};
      auto twice = down;
      twice.kind = "dblclick";
      return {down, twice};
    }
    case PointerKind::Release: {
      const auto index = button_index(e.button);
      if (!index) return {};
      // The state still has the released button in it: letting go of left with right also held
      // reports 2.
      auto up = report(pointer, "up", e.x, e.y, e.state & ~button_mask(e.button));
      up.button = *index;
      return {up};
    }
  }
  return {};
}

}  // namespace corvalith::desktop
