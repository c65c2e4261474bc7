/*
 * Maps a menu id to one TrayActions call: open and quit work even before the engine has started,
 * the other three wait for it, and unknown ids do nothing.
 */
#include "apps/desktop/tray/tray_menu.hpp"

namespace corvalith::desktop {

void on_tray_menu_event(TrayActions& app, std::string_view id) {
  if (id == "open") {
    app.open_main_window();
  } else if (id == "quit") {
    app.ask_to_quit();
  } else if (id == "test" || id == "pause" || id == "panic") {
    if (!app.engine_started()) return;  // start-up hasn't finished yet
    if (id == "test") {
      app.start_test_alert();
    } else if (id == "pause") {
      app.start_alert_pause_toggle();
    } else {
      app.start_panic_toggle();
    }
  }
}

}  // namespace corvalith::desktop
