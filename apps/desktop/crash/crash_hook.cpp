#include "apps/desktop/crash/crash_hook.hpp"

#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <spdlog/spdlog.h>

#include "base/log.hpp"

namespace corvalith::desktop {

namespace {

// Set once by install_crash_hook, before anything can fail, and read by the
// handler on whichever thread stops.
struct CrashHook {
  std::mutex mutex;
  std::atomic<std::terminate_handler> previous{nullptr};
  std::function<void()> flush;
  std::chrono::milliseconds flush_limit{kCrashFlushLimit};
};

CrashHook& hook() {
  static CrashHook h;
  return h;
}

void flush_default_logger() {
  if (auto* logger = spdlog::default_logger_raw()) logger->flush();
}

// A stuck writer must not keep the process from ending: the flush runs on a
// thread of its own and is waited for within the limit.
void flush_within(const std::function<void()>& flush, std::chrono::milliseconds limit) {
  try {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([flush, done] {
      try {
        flush();
      } catch (...) {
      }
      done->set_value();
    }).detach();
    finished.wait_for(limit);
  } catch (...) {
    // No thread to be had: the record was written, the flush is given up.
  }
}

[[noreturn]] void on_terminate() {
  run_crash_hook();
  std::abort();
}

}  // namespace

std::string termination_description() {
  std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return std::string("uncaught exception: ") + e.what();
  } catch (...) {
    return "uncaught exception of an unknown type";
  }
}

std::string current_backtrace() {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  std::string out;
  char** names = ::backtrace_symbols(frames, n);
  for (int i = 0; i < n; ++i) {
    if (i) out += '\n';
    out += names ? names[i] : "?";
  }
  std::free(names);
  return out;
}

void install_crash_hook(std::function<void()> flush_log, std::chrono::milliseconds flush_limit) {
  CrashHook& h = hook();
  std::lock_guard lock(h.mutex);
  h.flush = flush_log ? std::move(flush_log) : std::function<void()>(flush_default_logger);
  h.flush_limit = flush_limit;
  const std::terminate_handler current = std::get_terminate();
  if (current == &on_terminate) return;
  h.previous.store(current);
  std::set_terminate(&on_terminate);
}

void run_crash_hook() {
  CrashHook& h = hook();
  base::log_error(base::kDefaultLogTarget, "Corvalith stopped unexpectedly info={} trace={}",
                  termination_description(), current_backtrace());
  if (h.flush) flush_within(h.flush, h.flush_limit);
  if (auto previous = h.previous.load(); previous && previous != &on_terminate) previous();
}

}  // namespace corvalith::desktop
