/*
 * Drives on_tray_menu_event with a fake TrayActions and checks which operation each menu id
 * starts. The fake writes one line per call into a list, so a test compares the full list and also
 * notices extra calls. Each test builds its own fake, so no clicks carry over.
 */
#include "apps/desktop/tray/tray_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::desktop {
namespace {

struct Recorder final : TrayActions {
  bool started = false;
  std::vector<std::string> calls;
  bool engine_started() const override { return started; }
  void open_main_window() override { calls.push_back("open window"); }
  void start_test_alert() override { calls.push_back("test alert"); }
  void start_alert_pause_toggle() override { calls.push_back("pause toggle"); }
  void start_panic_toggle() override { calls.push_back("panic toggle"); }
  void ask_to_quit() override { calls.push_back("ask to quit"); }
};

TEST(TrayMenu, EachItemStartsItsOperation) {
  struct Case {
    std::string_view id;
    bool started;
    std::vector<std::string> calls;
  };
  // "open" and "quit" work before the engine has started; "test", "pause" and "panic" then do
  // nothing. Ids match exactly, so "Open" and "quit " with a trailing space start nothing, and
  // neither does "version".
  const Case kCases[] = {
      {"open", false, {"open window"}},   {"quit", false, {"ask to quit"}},
      {"test", true, {"test alert"}},     {"pause", true, {"pause toggle"}},
      {"panic", true, {"panic toggle"}},  {"test", false, {}},
      {"pause", false, {}},               {"panic", false, {}},
      {"version", true, {}},              {"Open", true, {}},
      {"quit ", true, {}},                {"", true, {}},
  };
  for (const auto& c : kCases) {
    Recorder app;
    app.started = c.started;
    on_tray_menu_event(app, c.id);
    EXPECT_EQ(app.calls, c.calls) << "\"" << c.id << "\" started=" << c.started;
  }
}

TEST(TrayMenu, TwoClicksOnPauseStartTwoToggles) {
  Recorder app;
  app.started = true;
  on_tray_menu_event(app, "pause");
  on_tray_menu_event(app, "pause");
  EXPECT_EQ(app.calls, (std::vector<std::string>{"pause toggle", "pause toggle"}));
  EXPECT_EQ(std::size(kTrayItems), 5u);
  // Pins the label at index 3, so reordering the items breaks this line.
  EXPECT_EQ(kTrayItems[3].label, "Panic mode on/off");
}

}  // namespace
}  // namespace corvalith::desktop
