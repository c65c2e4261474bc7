#include "ziroraraz/capture/x11_change_watch.hpp"

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace corvalith::ziroraraz {
namespace {

// The pointer's picture reaches this far past its hot spot; a move that far off the
// window leaves its picture as it was.
constexpr int kPointerReach = 64;

bool near(int x, int y, int w, int h) {
  return x >= -kPointerReach && y >= -kPointerReach && x < w + kPointerReach && y < h + kPointerReach;
}

}  // namespace

X11ChangeWatch::X11ChangeWatch(Display* d, Window target, bool is_root, bool cursor, int wake_fd)
    : d_(d), target_(target), is_root_(is_root), cursor_(cursor), wake_fd_(wake_fd) {
  int error_base = 0;
  if (XDamageQueryExtension(d_, &damage_event_, &error_base) == 0) return;
  int major = 1;
  int minor = 1;
  if (XDamageQueryVersion(d_, &major, &minor) == 0) return;
  XWindowAttributes attrs;
  if (XGetWindowAttributes(d_, target_, &attrs) != 0) {
    width_ = attrs.width;
    height_ = attrs.height;
  }
  // Size, mapping and the window's end; for the root its size alone.
  XSelectInput(d_, target_, StructureNotifyMask);
  int fixes_error = 0;
  if (cursor_ && XFixesQueryExtension(d_, &fixes_event_, &fixes_error) != 0) {
    XFixesSelectCursorInput(d_, DefaultRootWindow(d_), XFixesDisplayCursorNotifyMask);
  } else {
    fixes_event_ = -1;
  }
  // One report each time the damage goes from none to some: we clear it as we read.
  damage_ = XDamageCreate(d_, target_, XDamageReportNonEmpty);
  XSync(d_, False);
}

X11ChangeWatch::~X11ChangeWatch() {
  if (damage_ == 0) return;
  XDamageDestroy(d_, damage_);
  XSelectInput(d_, target_, NoEventMask);
  XSync(d_, False);  // a window already gone answers with an error the handler notes
}

void X11ChangeWatch::take_event(const XEvent& e, XChanges& out) {
  if (e.type == damage_event_ + XDamageNotify) {
    XDamageSubtract(d_, damage_, None, None);
    out.changed = true;
  } else if (fixes_event_ >= 0 && e.type == fixes_event_ + XFixesCursorNotify) {
    out.changed = true;
  } else if (e.type == ConfigureNotify && e.xconfigure.window == target_) {
    if (e.xconfigure.width != width_ || e.xconfigure.height != height_) {
      width_ = e.xconfigure.width;
      height_ = e.xconfigure.height;
      out.changed = true;
    }
  } else if (e.type == MapNotify && e.xmap.window == target_) {
    out.changed = true;
  } else if (e.type == DestroyNotify && e.xdestroywindow.window == target_) {
    out.gone = true;
  }
}

void X11ChangeWatch::look_at_pointer(XChanges& out) {
  Window root = 0;
  Window child = 0;
  int root_x = 0;
  int root_y = 0;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  if (XQueryPointer(d_, target_, &root, &child, &root_x, &root_y, &x, &y, &mask) == 0) return;
  if (x == pointer_x_ && y == pointer_y_) return;
  const bool seen = is_root_ || near(x, y, width_, height_) || near(pointer_x_, pointer_y_, width_, height_);
  pointer_x_ = x;
  pointer_y_ = y;
  out.changed = out.changed || seen;
}

XChanges X11ChangeWatch::wait(std::chrono::nanoseconds most) {
  XChanges out;
  const auto drain = [&] {
    while (XPending(d_) > 0) {
      XEvent e;
      XNextEvent(d_, &e);
      take_event(e, out);
    }
  };
  drain();
  if (!out.changed && !out.gone) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(most).count();
    pollfd fds[2] = {{ConnectionNumber(d_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(std::clamp<long long>(ms, 0, 1000))) > 0 && (fds[1].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      if (read(wake_fd_, &count, sizeof count) < 0) count = 0;  // already read: nothing waits
    }
    drain();
  }
  if (cursor_) look_at_pointer(out);
  return out;
}

}  // namespace corvalith::ziroraraz
