// The Studio's views on this desktop: each one an X11 child window of the main
// window's X window, mapped above the web view, which the media engine draws
// into from its own X connection as it draws into a projector. The page's holes
// are cut from it with the X Shape extension (as rectangles: the rounded corners
// are left square); a window with an opacity below 0.05 is unmapped.
//
//   context.view_windows = gtk_view_window_layer();
#pragma once

#include <string_view>

#include "studio/lifecycle/studio_views.hpp"

namespace corvalith::desktop {

// The cursor's name as the toolkit knows it, for a CSS name: the families of
// arrows share one, anything unknown is "default".
[[nodiscard]] std::string_view view_cursor_name(std::string_view css_name);

// On the window's thread, with GTK started.
[[nodiscard]] studio::ViewWindowLayer gtk_view_window_layer();

}  // namespace corvalith::desktop
