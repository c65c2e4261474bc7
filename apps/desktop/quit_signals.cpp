/*
 * Turns quit signals into ordinary calls on a thread. block_quit_signals blocks them in the
 * calling thread, and threads started later inherit that mask; listen_for_quit_signals then takes
 * them with sigwait on a detached thread. The first signal leads to request_quit, the second to
 * _exit.
 */
#include "apps/desktop/quit_signals.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string_view>
#include <thread>

#include "apps/desktop/log_files.hpp"
#include "base/log.hpp"

namespace corvalith::desktop {

namespace {

sigset_t quit_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

std::string_view signal_name(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "SIGHUP";
  }
}

}  // namespace

void block_quit_signals() {
  const sigset_t set = quit_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void listen_for_quit_signals(std::function<void()> request_quit) {
  std::thread([request_quit = std::move(request_quit)] {
    pthread_setname_np(pthread_self(), "corvalith-quit");
    const sigset_t set = quit_set();
    int sig = 0;
    // A signal that came after the blocking but before this call is still pending and is taken
    // here.
    if (sigwait(&set, &sig) != 0) {
      base::log_warn(base::kDefaultLogTarget,
                     "couldn't listen for quit signals: termination may skip clean quit error=sigwait failed");
      return;
    }
    base::log_info(base::kDefaultLogTarget, "asked to quit by a signal signal={}", signal_name(sig));
    // The second sigwait starts only after this returns, so a slow callback would delay the forced
    // end.
    request_quit();
    if (sigwait(&set, &sig) != 0) return;
    base::log_warn(base::kDefaultLogTarget, "asked again while quitting: ending now, without the clean quit signal={}",
                   signal_name(sig));
    // A short wait so the line above is on disk; the clean quit's steps don't run.
    flush_log(file_log_sender(), std::chrono::milliseconds(250));
    ::_exit(1);
  }).detach();
}

}  // namespace corvalith::desktop
