// The Studio's views on this desktop: each one an X11 child window of the main
// window's X window, mapped above the web view, which the media engine draws
// into from its own X connection as it draws into a projector. The page's holes
// are cut from it with the X Shape extension, corners rounded; a window with an
// opacity below 0.05 is unmapped. The preview's window hands the pointer to the
// page (preview_input.hpp).
//
//   context.view_windows = gtk_view_window_layer();
#pragma once

#include <string_view>

#include "studio/lifecycle/studio_views.hpp"

namespace corvalith::desktop {

// The X cursor font's shape for a CSS cursor name (XC_fleur for "grab", ...);
// names are compared exactly, anything unknown is the arrow (XC_left_ptr).
[[nodiscard]] unsigned view_cursor_shape(std::string_view css_name);

// On the window's thread, with GTK started.
[[nodiscard]] studio::ViewWindowLayer gtk_view_window_layer();

}  // namespace corvalith::desktop
