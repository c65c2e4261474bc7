// The screens list from an X server of the test's own with two monitors, the
// primary one set up second.
#include <gtest/gtest.h>

#include "studio/host/reads/studio_reads.hpp"
#include "studio/testing/stage_testing.hpp"

// After our own headers: Xlib's macros would rename their names.
#include <X11/extensions/Xrandr.h>

#include "ziroraraz/testing/xvfb.hpp"

namespace corvalith::studio {
namespace {

void add_monitor(Display* d, const char* name, int x, int width, int height, bool primary) {
  XRRMonitorInfo* m = XRRAllocateMonitor(d, 0);
  m->name = XInternAtom(d, name, False);
  m->primary = primary ? True : False;
  m->automatic = False;
  m->x = x;
  m->y = 0;
  m->width = width;
  m->height = height;
  m->mwidth = width / 4;
  m->mheight = height / 4;
  XRRSetMonitor(d, DefaultRootWindow(d), m);
  XRRFreeMonitors(m);
}

TEST(Screens, ThePrimaryMonitorComesFirstAndIsTheMainOne) {
  ziroraraz::testing::Xvfb server({.screen = "1600x900x24", .as_display = true});
  ASSERT_NE(server.display(), nullptr) << "Xvfb didn't start";
  add_monitor(server.display(), "LEFT", 0, 640, 480, false);
  add_monitor(server.display(), "RIGHT", 640, 800, 600, true);
  XSync(server.display(), False);
  // The server's own output stays a monitor of its own, after the two.
  EXPECT_EQ(testing::text_of(screens()), R"([{"height":600,"index":0,"main":true,"name":"Display 1","width":800},)"
                                         R"({"height":480,"index":1,"main":false,"name":"Display 2","width":640},)"
                                         R"({"height":900,"index":2,"main":false,"name":"Display 3","width":1600}])");
}

}  // namespace
}  // namespace corvalith::studio
