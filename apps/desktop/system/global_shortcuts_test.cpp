/*
 * Checks accelerator parsing on its own, then real grabs against a virtual X server. The second
 * test uses two connections to that server: the shortcuts' own, and the test's, which plays both
 * the rival program and the keyboard. Events come in on the shortcuts' thread, so the list of them
 * is guarded by a mutex.
 */
#include "apps/desktop/system/global_shortcuts.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "apps/desktop/testing/xvfb.hpp"

#include <X11/keysym.h>

namespace corvalith::desktop {
namespace {

TEST(GlobalShortcuts, AcceleratorTextsBecomeKeyChords) {
  struct Case {
    std::string_view text;
    std::optional<KeyChord> want;
  };
  const Case kCases[] = {
      {"CmdOrCtrl+Alt+Shift+F", KeyChord{kControl | kAlt | kShift, XK_f}},
      {"ctrl+f5", KeyChord{kControl, XK_F5}},
      {"Super+Space", KeyChord{kSuper, XK_space}},
      {"Ctrl++", KeyChord{kControl, XK_plus}},
      {"Alt+Numpad7", KeyChord{kAlt, XK_KP_7}},
      {"Ctrl+Alt", std::nullopt},   // no key
      {"F+G", std::nullopt},        // two keys
      {"Ctrl+F25", std::nullopt},
      {"Ctrl+Nope", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(parse_accelerator(c.text), c.want) << c.text;
  // The text comes back in a fixed order with CmdOrCtrl written as Ctrl, whatever the name used at
  // first.
  EXPECT_EQ(chord_text(*parse_accelerator(kShowWindowShortcut)), "Ctrl+Alt+Shift+F");
}

TEST(GlobalShortcuts, AGrabbedChordReportsItsPressAndReleaseAndATakenOneIsRefused) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<KeyChord, bool>> seen;
  // The server, the mutex and the list are declared before the shortcuts, so they outlive the
  // thread that uses them.
  auto shortcuts = GlobalShortcuts::open(x.name().c_str(), [&](KeyChord c, bool pressed) {
    const std::lock_guard lock(m);
    seen.emplace_back(c, pressed);
    cv.notify_all();
  });
  ASSERT_TRUE(shortcuts) << shortcuts.error().message;
  const KeyChord chord = *parse_accelerator(kShowWindowShortcut);
  ASSERT_TRUE((*shortcuts)->register_chord(chord));

  // Another program holds Ctrl+F9: ours can't have it.
  XGrabKey(x.display(), XKeysymToKeycode(x.display(), XK_F9), ControlMask, DefaultRootWindow(x.display()), False,
           GrabModeAsync, GrabModeAsync);
  // The rival's grab must have reached the server before ours is tried, or ours could win.
  XSync(x.display(), False);
  auto taken = (*shortcuts)->register_chord(KeyChord{kControl, XK_F9});
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message, "Ctrl+F9 is held by another program");
  EXPECT_FALSE((*shortcuts)->is_registered(KeyChord{kControl, XK_F9}));

  // Caps Lock on does not hide the chord.
  x.press_chord({XK_Caps_Lock});
  x.press_chord({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_f});
  x.press_chord({XK_Caps_Lock});
  x.press_chord({XK_Control_L, XK_g});  // not ours
  {
    std::unique_lock lock(m);
    // The handler runs on another thread, so the test waits for both events, at most three
    // seconds.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(3), [&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<std::pair<KeyChord, bool>>{{chord, true}, {chord, false}}));
  }

  (*shortcuts)->unregister(chord);
  x.press_chord({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_f});
  // Nothing signals an event that doesn't come, so a wrongly reported press gets a short while to
  // show up before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::lock_guard lock(m);
  EXPECT_EQ(seen.size(), 2U);
}

}  // namespace
}  // namespace corvalith::desktop
