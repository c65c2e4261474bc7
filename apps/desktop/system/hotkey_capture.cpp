/*
 * Keeps track of whether a shortcut field is waiting for a key, and calls the given actions as
 * that state opens and closes. The deadline under the mutex is the whole state, and each waiting
 * call also starts a watcher that closes the window if nobody else does.
 */
#include "apps/desktop/system/hotkey_capture.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"

namespace corvalith::desktop {

namespace {
constexpr base::LogTarget kLog{"corvalith"};
}  // namespace

// The shared pointer is held by value, so the object lives until the sleep is over.
async::Task<void> watch_capture(std::shared_ptr<HotkeyCapture> capture) {
  co_await async::sleep_for(capture->times_.watch);
  capture->close_if_due();
}

HotkeyCapture::HotkeyCapture(async::Executor executor, HotkeyCaptureActions actions, HotkeyCaptureTimes times)
    : executor_(std::move(executor)), actions_(std::move(actions)), times_(times) {}

void HotkeyCapture::capture(bool waiting) {
  enum class Act { Nothing, LetGo, TakeBack };
  Act act = Act::Nothing;
  {
    const std::lock_guard lock(mutex_);
    if (waiting) {
      // A repeated call while open only moves the deadline; the shortcuts are already let go.
      if (!deadline_) act = Act::LetGo;
      deadline_ = Clock::now() + times_.window;
    } else if (deadline_) {
      deadline_.reset();
      act = Act::TakeBack;
    }
  }
  if (act == Act::LetGo) {
    base::log_info(kLog, "the shortcuts are let go while a shortcut field waits for a key");
    if (actions_.let_go) actions_.let_go();
  } else if (act == Act::TakeBack && actions_.take_back) {
    actions_.take_back();
  }
  // Each opening or extension has its watcher; only the one that finds its deadline passed acts.
  if (waiting) async::spawn(executor_, "shortcut capture watch", watch_capture(shared_from_this()));
}

bool HotkeyCapture::is_open() const {
  const std::lock_guard lock(mutex_);
  return deadline_.has_value();
}

void HotkeyCapture::close_if_due() {
  {
    const std::lock_guard lock(mutex_);
    // Opened at 0 s and extended at 20 s, the first watcher wakes at 30.2 s, finds the deadline at
    // 50 s and leaves; the second closes the window at 50.2 s.
    if (!deadline_ || Clock::now() < *deadline_) return;
    deadline_.reset();
  }
  base::log_info(kLog, "a shortcut field never said it stopped waiting: the shortcuts are back");
  if (actions_.take_back) actions_.take_back();
}

}  // namespace corvalith::desktop
