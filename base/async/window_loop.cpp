#include "base/async/window_loop.hpp"

#include <exception>

#include <boost/asio/steady_timer.hpp>
#include <fmt/core.h>

#include "base/log.hpp"

namespace corvalith::async {

namespace {

constexpr base::LogTarget kTarget{"corvalith::async"};

// The same words the desktop shell's toolkit uses once its event loop has gone.
constexpr std::string_view kLoopGone = "runtime error: failed to send message to the webview";

}  // namespace

HeadlessWindowLoop::~HeadlessWindowLoop() { quit(); }

std::expected<void, PostRefused> HeadlessWindowLoop::post(WindowJob job) {
  {
    std::lock_guard lock(mutex_);
    if (!ended_) {
      jobs_.push_back(std::move(job));
      wake_.notify_one();
      return {};
    }
  }
  return std::unexpected(PostRefused{std::string(kLoopGone)});
}

void HeadlessWindowLoop::run() {
  std::unique_lock lock(mutex_);
  running_ = true;
  for (;;) {
    wake_.wait(lock, [this] { return ended_ || !jobs_.empty(); });
    if (ended_) break;
    WindowJob job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      base::log_error(kTarget, "a job on the window's thread stopped unexpectedly error={}",
                      e.what());
    } catch (...) {
      base::log_error(kTarget, "a job on the window's thread stopped unexpectedly error=unknown");
    }
    job = nullptr;  // what it owned goes on this thread
    lock.lock();
  }
  // Jobs that never ran are destroyed here, on the window's thread.
  running_ = false;
  std::deque<WindowJob> unrun;
  unrun.swap(jobs_);
  lock.unlock();
}

void HeadlessWindowLoop::quit() {
  std::deque<WindowJob> unrun;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    // A running loop drops what is left on its own thread; otherwise nobody else will.
    if (!running_) unrun.swap(jobs_);
    wake_.notify_all();
  }
}

std::string to_text(const WindowError& error) {
  struct Text {
    std::string operator()(const WindowNotReady& e) const {
      return "The window isn't ready: " + e.description;
    }
    std::string operator()(const WindowBusy& e) const {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(e.waited).count();
      return fmt::format(
          "The window is busy: it didn't get to this in {} s. Try again, or restart Corvalith if "
          "it stays stuck.",
          seconds);
    }
    std::string operator()(const WindowClosed&) const { return "The window closed."; }
  };
  return std::visit(Text{}, error);
}

namespace detail {

struct StartDeadline::Timer {
  asio::steady_timer timer;
};

StartDeadline::StartDeadline(Executor executor, std::chrono::steady_clock::duration wait,
                             std::move_only_function<void()> expired)
    : timer_(std::make_unique<Timer>(Timer{asio::steady_timer(std::move(executor), wait)})) {
  timer_->timer.async_wait([expired = std::move(expired)](const boost::system::error_code& error) mutable {
    if (!error) expired();
  });
}

// The timer's end withdraws its wait; the handler then runs once, told it was cancelled.
StartDeadline::~StartDeadline() = default;

}  // namespace detail

}  // namespace corvalith::async
