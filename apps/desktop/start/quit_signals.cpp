/*
 * Turns the quit signals into one call of request_quit, made on a detached thread and not inside
 * the signal handler. The handler and the thread share nothing but signal_pipe, so the pipe has to
 * exist before the handlers are installed. After the first signal the thread stays to tell an echo
 * of it from a new request, which ends the process.
 */
#include "apps/desktop/start/quit_signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <thread>

#include "apps/desktop/start/log_files.hpp"
#include "base/log.hpp"

namespace corvalith::desktop {

namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
int signal_pipe[2] = {-1, -1};

void on_quit_signal(int sig) {
  // write may change errno, and the interrupted code may be about to read it.
  const int saved = errno;
  const auto b = static_cast<unsigned char>(sig);
  [[maybe_unused]] const auto w = ::write(signal_pipe[1], &b, 1);
  errno = saved;
}

std::string_view signal_name(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "SIGHUP";
  }
}

// Blocks until a signal's byte arrives. 0 is no signal's number, so it stands for a pipe that
// ended or failed and stops the thread.
int next_signal() {
  unsigned char b = 0;
  for (;;) {
    const auto r = ::read(signal_pipe[0], &b, 1);
    if (r == 1) return b;
    if (r < 0 && errno == EINTR) continue;
    return 0;
  }
}

}  // namespace

void listen_for_quit_signals(std::function<void()> request_quit) {
  // A later call keeps the first listener; its own request_quit is dropped.
  if (signal_pipe[0] >= 0) return;
  if (::pipe2(signal_pipe, O_CLOEXEC) != 0) {
    base::log_warn(base::kDefaultLogTarget, "couldn't listen for quit signals: termination may skip clean quit error={}",
                   std::error_code(errno, std::generic_category()).message());
    return;
  }
  struct sigaction sa{};
  sa.sa_handler = &on_quit_signal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (const int sig : kQuitSignals) ::sigaction(sig, &sa, nullptr);
  std::thread([request_quit = std::move(request_quit)] {
    pthread_setname_np(pthread_self(), "corvalith-quit");
    int sig = next_signal();
    if (sig == 0) return;
    const auto first = std::chrono::steady_clock::now();
    base::log_info(base::kDefaultLogTarget, "asked to quit by a signal signal={}", signal_name(sig));
    request_quit();
    for (;;) {
      sig = next_signal();
      if (sig == 0) return;
      // Measured from the first signal, not from the previous one: with signals at 0, 600 and 1200
      // ms, the second is an echo and the third ends the process.
      if (asks_again(first, std::chrono::steady_clock::now())) break;
      base::log_info(base::kDefaultLogTarget, "the same quit request again signal={}", signal_name(sig));
    }
    base::log_warn(base::kDefaultLogTarget, "asked again while quitting: ending now, without the clean quit signal={}",
                   signal_name(sig));
    // A short wait so the line above is on disk; the clean quit's steps don't run.
    flush_log(file_log_sender(), std::chrono::milliseconds(250));
    ::_exit(1);
  }).detach();
}

}  // namespace corvalith::desktop
