/*
 * Runs the slot against real global shortcuts on an Xvfb display and looks at both sides: what the
 * slot says it holds and what the shortcuts have registered. The captured log shows the failures,
 * which register_hotkey doesn't return. The steps build on one another, each starting from what
 * the one before left.
 */
#include "apps/desktop/system/panic_hotkey.hpp"

#include <gtest/gtest.h>

#include "apps/desktop/testing/xvfb.hpp"
#include "base/testing/log_capture.hpp"

#include <X11/keysym.h>

namespace corvalith::desktop {
namespace {

TEST(PanicHotkey, ANewTextReplacesTheOldChordAndAnEmptyOneLeavesNone) {
  testing::Xvfb x;
  ASSERT_NE(x.display(), nullptr);
  auto shortcuts = GlobalShortcuts::open(x.name().c_str(), [](KeyChord, bool) {});
  ASSERT_TRUE(shortcuts) << shortcuts.error().message;
  base::testing::LogCapture log("corvalith");
  PanicHotkeySlot slot;
  const KeyChord p{kControl | kAlt | kShift, XK_p};
  slot.register_hotkey(**shortcuts, "Ctrl+Alt+Shift+P");
  EXPECT_TRUE(slot.holds(p));
  EXPECT_TRUE((*shortcuts)->is_registered(p));

  slot.register_hotkey(**shortcuts, "F8");
  EXPECT_FALSE((*shortcuts)->is_registered(p));
  EXPECT_TRUE(slot.holds(KeyChord{0, XK_F8}));

  // This text doesn't parse, yet F8 is gone: the old chord is let go before the new text is read.
  slot.register_hotkey(**shortcuts, "Ctrl+Nope");
  EXPECT_FALSE((*shortcuts)->is_registered(KeyChord{0, XK_F8}));
  EXPECT_TRUE(log.contains("the panic hotkey isn't a shortcut this computer understands hotkey=Ctrl+Nope"));

  // Another program holds the chord.
  XGrabKey(x.display(), XKeysymToKeycode(x.display(), XK_F9), ControlMask, DefaultRootWindow(x.display()), False,
           GrabModeAsync, GrabModeAsync);
  // XGrabKey is only queued; the sync makes the server process it before the slot asks for the
  // same chord.
  XSync(x.display(), False);
  slot.register_hotkey(**shortcuts, "Ctrl+F9");
  EXPECT_FALSE(slot.holds(KeyChord{kControl, XK_F9}));
  EXPECT_TRUE(log.contains("couldn't register the panic hotkey (another app may use it) hotkey=Ctrl+F9"));

  slot.register_hotkey(**shortcuts, "F8");
  slot.register_hotkey(**shortcuts, "");
  EXPECT_FALSE((*shortcuts)->is_registered(KeyChord{0, XK_F8}));
}

}  // namespace
}  // namespace corvalith::desktop
