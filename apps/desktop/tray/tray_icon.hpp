// The tray icon (an Ayatana application indicator) with the menu of
// tray_menu.hpp; clicks go to on_tray_menu_event. Runs on the window's thread.
#pragma once

#include <functional>
#include <string_view>

#include "apps/desktop/tray/tray_menu.hpp"

namespace corvalith::desktop {

// `available`: false greys an item out (its engine action isn't there).
// False when no indicator could be made.
[[nodiscard]] bool create_tray_icon(TrayActions& actions, std::function<bool(std::string_view id)> available);

}  // namespace corvalith::desktop
