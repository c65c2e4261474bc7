// A view window's pointer events as the preview's reports. X gives each event
// in the window's pixels with the buttons and modifiers held before it; the
// page wants page pixels and the buttons held after it. A press takes X's
// implicit pointer grab, which lasts until no button is held, so a drag keeps
// reporting outside the window. X has no double-click message: the second left
// press within the toolkit's double-click time and distance of the first is
// the "dblclick" as well, and the third starts over.
//
//   auto reports = view_inputs(pointer, event, rule);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "apps/desktop/window/preview_input.hpp"

namespace corvalith::desktop {

enum class PointerKind : std::uint8_t { Press, Release, Motion, Leave };

// One X event on the window: `button` is X's number (1 left, 2 middle, 3 right,
// 4 to 7 the wheel), `state` X's button and modifier mask before the event.
struct PointerEvent {
  PointerKind kind = PointerKind::Motion;
  unsigned button = 0;
  unsigned state = 0;
  int x = 0;
  int y = 0;
  std::uint32_t time = 0;  // the server's milliseconds
};

struct DoubleClickRule {
  std::uint32_t time_ms = 400;
  int distance = 5;
};

// What a view window keeps between its events.
struct ViewPointer {
  int left = 0;  // the window's corner in the page's physical pixels
  int top = 0;
  double scale = 1;     // physical pixels per page pixel
  bool inside = false;  // a "leave" is owed
  struct Press {
    std::uint32_t time = 0;
    int x = 0;
    int y = 0;
  };
  std::optional<Press> last_left;  // the first press of a possible double click
};

// The buttons held, from X's mask: 1 left, 2 right, 4 middle.
[[nodiscard]] std::uint16_t held_buttons(unsigned state);
// The wheel's amounts (dx, dy) for X's buttons 4 to 7; none for other buttons.
[[nodiscard]] std::optional<std::pair<double, double>> wheel_amounts(unsigned button);

[[nodiscard]] std::vector<ViewInput> view_inputs(ViewPointer& pointer, const PointerEvent& event,
                                                 const DoubleClickRule& rule);

}  // namespace corvalith::desktop
