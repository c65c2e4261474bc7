/*
 * Follows the active window to its process and on to the program's name, on an X server of the
 * test's own. The properties are written over the test's connection and read back over the one
 * active_window_process opens.
 */
#include "ziroraraz/capture/x11_targets.hpp"

#include <X11/Xatom.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ziroraraz/capture/x11_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

// Xlib takes 32-bit items as longs, hence the unsigned long. XSync waits until the server has
// handled the change; without it the other connection could read the old value.
void put_number(Display* d, Window w, const char* property, Atom kind, unsigned long value) {
  XChangeProperty(d, w, XInternAtom(d, property, False), kind, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
  XSync(d, False);
}

// No window manager runs here: the test marks the active window itself, as one would.
TEST(X11Targets, TheActiveWindowsProcessNamesTheProgramInFront) {
  testing::PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  const Window root = DefaultRootWindow(x.d());
  const Window game = x.window(0, 0, 40, 40, 0x00FF00, "game");
  const Window silent = x.window(50, 0, 40, 40, 0xFF0000, "no pid");
  EXPECT_EQ(active_window_process(), std::nullopt) << "nothing marked active";

  put_number(x.d(), game, "_NET_WM_PID", XA_CARDINAL, static_cast<unsigned long>(::getpid()));
  put_number(x.d(), root, "_NET_ACTIVE_WINDOW", XA_WINDOW, game);
  ASSERT_EQ(active_window_process(), static_cast<std::uint32_t>(::getpid()));
  // The process looked up is this test, so its own link gives the expected name.
  const auto self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  EXPECT_EQ(process_program_name(static_cast<std::uint32_t>(::getpid())), self);

  put_number(x.d(), root, "_NET_ACTIVE_WINDOW", XA_WINDOW, silent);
  EXPECT_EQ(active_window_process(), std::nullopt) << "a window that names no process";
  // Here the property is set but holds 0, unlike at the start, where it was unset.
  put_number(x.d(), root, "_NET_ACTIVE_WINDOW", XA_WINDOW, 0);
  EXPECT_EQ(active_window_process(), std::nullopt);
}

}  // namespace
}  // namespace corvalith::ziroraraz
