// The preview's pointer reports for the page: the view window lies over the
// page and takes its pointer, so each report is handed to the page's function
// `window.__corvalithPreviewInput` as one JSON object, in page pixels.
//
//   forward_preview_input({.kind = "down", .buttons = 1, .x = 40.5, .y = 12});
#pragma once

#include <cstdint>
#include <string>

#include "base/json/form.hpp"

namespace corvalith::desktop {

struct ViewInput {
  std::string kind;           // "down", "up", "move", "leave", "dblclick" or "wheel"
  std::uint16_t button = 0;   // of a "down" or "up": 0 left, 1 middle, 2 right
  std::uint16_t buttons = 0;  // held: 1 left, 2 right, 4 middle
  double x = 0;               // page pixels from the page's corner
  double y = 0;
  double dx = 0;  // wheel amounts, 100 a notch
  double dy = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const ViewInput&, const ViewInput&) = default;
};
CORVALITH_JSON_RECORD(ViewInput);

// "window.__corvalithPreviewInput && window.__corvalithPreviewInput({...})": a
// page without the function takes it without an error.
[[nodiscard]] std::string preview_input_script(const ViewInput& input);

// On the window's thread: runs the script in the main window's page, not
// waiting for it; dropped without the window.
void forward_preview_input(const ViewInput& input);

}  // namespace corvalith::desktop
