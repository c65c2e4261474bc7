// Tells a capture thread when what it reads changed: the X server's damage reports
// for a window or the whole screen, its size and mapping, and the pointer when the
// capture draws it. Without the damage extension there is no watch and the capture
// looks every frame. Include after every header of ours: Xlib's macros.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

namespace corvalith::ziroraraz {

struct XChanges {
  bool changed = false;  // the picture would differ from the last one
  bool gone = false;     // the window was destroyed
};

class X11ChangeWatch {
 public:
  // `target` is the window captured, or the root for a screen; `wake_fd` an eventfd
  // another thread writes to end a wait early.
  X11ChangeWatch(Display* d, Window target, bool is_root, bool cursor, int wake_fd);
  ~X11ChangeWatch();
  X11ChangeWatch(const X11ChangeWatch&) = delete;
  X11ChangeWatch& operator=(const X11ChangeWatch&) = delete;

  // False when the server has no damage reports, or watching the target failed.
  [[nodiscard]] bool watching() const { return damage_ != 0; }
  // Waits at most `most` for a change or a wake, then says what happened.
  [[nodiscard]] XChanges wait(std::chrono::nanoseconds most);

 private:
  void take_event(const XEvent& e, XChanges& out);
  void look_at_pointer(XChanges& out);

  Display* d_;
  Window target_;
  bool is_root_;
  bool cursor_;
  int wake_fd_;
  unsigned long damage_ = 0;
  int damage_event_ = 0;
  int fixes_event_ = -1;
  int width_ = 0;
  int height_ = 0;
  int pointer_x_ = -1;
  int pointer_y_ = -1;
};

}  // namespace corvalith::ziroraraz
