// The capture window of a shortcut field: while the page waits for a key
// combination the program's global shortcuts are let go, so a press reaches the
// page instead of running the action bound to it. A field that never says it
// stopped waiting is let go of by a watcher a little after the window's end.
//
//   auto capture = std::make_shared<HotkeyCapture>(runtime.executor(), HotkeyCaptureActions{...});
//   capture->capture(true);   // let go: the page reads the keys itself
//   capture->capture(false);  // the shortcuts are back at once
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/async/task.hpp"

namespace corvalith::desktop {

struct HotkeyCaptureActions {
  std::function<void()> let_go;     // every global shortcut unregistered
  std::function<void()> take_back;  // the Studio's and the show-window shortcuts registered again
};

struct HotkeyCaptureTimes {
  std::chrono::steady_clock::duration window = std::chrono::seconds(30);
  // A little past the window, so a watcher never wakes just before its own deadline.
  std::chrono::steady_clock::duration watch = std::chrono::milliseconds(30'200);
};

class HotkeyCapture : public std::enable_shared_from_this<HotkeyCapture> {
 public:
  HotkeyCapture(async::Executor executor, HotkeyCaptureActions actions, HotkeyCaptureTimes times = {});

  // Never waits: the actions run on the caller's thread after the lock is let go.
  void capture(bool waiting);
  [[nodiscard]] bool is_open() const;

 private:
  using Clock = std::chrono::steady_clock;
  friend async::Task<void> watch_capture(std::shared_ptr<HotkeyCapture> capture);
  // The watcher's end: closes a window whose deadline has passed.
  void close_if_due();

  async::Executor executor_;
  HotkeyCaptureActions actions_;
  HotkeyCaptureTimes times_;
  mutable std::mutex mutex_;
  std::optional<Clock::time_point> deadline_;  // open until then; none: closed
};

}  // namespace corvalith::desktop
