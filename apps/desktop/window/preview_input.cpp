/*
 * Turns an input record into a JavaScript call and runs it in the main window's page, with the
 * record's JSON as the argument.
 */
#include "apps/desktop/window/preview_input.hpp"

#include "apps/desktop/window/main_window.hpp"
#include "base/json/json.hpp"

namespace corvalith::desktop {

// Written in this order (the page reads members by name; the order is the
// shell's own).
CORVALITH_JSON_RECORD_FORM(ViewInput, "ViewInput", json::field("kind", &ViewInput::kind),
                           json::field("button", &ViewInput::button), json::field("buttons", &ViewInput::buttons),
                           json::field("x", &ViewInput::x), json::field("y", &ViewInput::y),
                           json::field("dx", &ViewInput::dx), json::field("dy", &ViewInput::dy),
                           json::field("shift", &ViewInput::shift), json::field("ctrl", &ViewInput::ctrl),
                           json::field("alt", &ViewInput::alt))

std::string preview_input_script(const ViewInput& input) {
  // The first half tests for the function, so a page that hasn't defined it yet skips the call
  // instead of throwing.
  return "window.__corvalithPreviewInput && window.__corvalithPreviewInput(" + json::to_text(input) + ")";
}

// With no window the input is dropped, not queued.
void forward_preview_input(const ViewInput& input) { (void)run_in_main_window(preview_input_script(input)); }

}  // namespace corvalith::desktop
