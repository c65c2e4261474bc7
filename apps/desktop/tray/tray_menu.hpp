// The tray menu's items and what a click on each starts. The click handler
// runs on the window toolkit's event loop and returns at once: everything that
// may wait is started by the shell's own operations, which it reaches through
// TrayActions. Before the engine has started, the items that need it do
// nothing.
#pragma once

#include <string_view>

namespace corvalith::desktop {

struct TrayItem {
  std::string_view id;
  std::string_view label;
};

// The menu in its order; a "version" item showing the program's version
// stands beside them and does nothing.
inline constexpr TrayItem kTrayItems[] = {{"open", "Open Corvalith"},
                                          {"test", "Test an alert"},
                                          {"pause", "Pause or resume alerts"},
                                          {"panic", "Panic mode on/off"},
                                          {"quit", "Quit Corvalith"}};

// The shell's operations a tray click starts; each returns at once.
class TrayActions {
 public:
  virtual ~TrayActions() = default;
  virtual bool engine_started() const = 0;
  virtual void open_main_window() = 0;
  // A sample "follow" through the engine's test alert path.
  virtual void start_test_alert() = 0;
  // Resumes a paused alert queue, pauses a running one.
  virtual void start_alert_pause_toggle() = 0;
  virtual void start_panic_toggle() = 0;
  // The quit flow, with its confirmation when something would end.
  virtual void ask_to_quit() = 0;
};

void on_tray_menu_event(TrayActions& app, std::string_view id);

}  // namespace corvalith::desktop
