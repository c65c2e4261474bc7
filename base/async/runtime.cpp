/*
 * Runs coroutine tasks on worker threads that share one io_context, and lets threads outside that
 * pool start, stop or wait for them. Each task gets a new strand, and its completion handler
 * receives the exception that escaped it, if there was one, to log it or hand it to the waiting
 * thread. A work guard keeps idle workers inside run() until shutdown, which closes the blocking
 * pool before it stops the context and joins the threads. An abortable task shares a state with
 * its handles, and its cancellation signal is emitted on the task's strand only.
 */
#include "base/async/runtime.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <fmt/format.h>

#include "base/async/detail/blocking_pool.hpp"
#include "base/async/thread_name.hpp"
#include "base/log.hpp"

namespace corvalith::async {

namespace {

constexpr base::LogTarget kTarget{"corvalith::async"};

// The pointer must not be null, since rethrowing a null exception_ptr is undefined; the callers
// test it first.
std::string exception_text(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that isn't a std::exception";
  }
}

// True only for a system_error carrying operation_aborted, which is what Asio raises from a
// cancelled wait. Another system_error, or another type, gives false.
bool is_cancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const boost::system::system_error& e) {
    return e.code() == asio::error::operation_aborted;
  } catch (...) {
    return false;
  }
}

void log_escaped(const std::string& name, const std::exception_ptr& error) {
  base::log_error(kTarget, "a task stopped unexpectedly task={} error={}", name,
                  exception_text(error));
}

// A fresh strand on the context's own executor, also when `executor` is a task's strand, so
// that a task spawned from inside another is not serialised with it.
Executor task_strand(const Executor& executor) {
  using IoExecutor = asio::io_context::executor_type;
  // target() answers null unless the stored type matches exactly, so each form of executor is
  // tried by its own type. One that matches none of them is wrapped as it stands.
  if (const auto* s = executor.target<asio::strand<IoExecutor>>()) {
    return asio::make_strand(s->get_inner_executor());
  }
  if (const auto* io = executor.target<IoExecutor>()) return asio::make_strand(*io);
  if (const auto* s = executor.target<asio::strand<Executor>>()) {
    return asio::make_strand(s->get_inner_executor());
  }
  return asio::make_strand(executor);
}

}  // namespace

std::size_t default_worker_count() {
  // The standard library answers 0 when it can't tell the number of cores, and a pool of no
  // threads would never run a task.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

struct Runtime::Impl {
  explicit Impl(std::size_t workers)
      : context(static_cast<int>(workers)), guard(asio::make_work_guard(context)) {}

  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> guard;
  std::vector<std::jthread> threads;
  // The destructor calls shutdown() again after a call by hand; the flag makes the steps run once.
  std::once_flag stopped;
};

Runtime::Runtime(RuntimeOptions options) {
  const std::size_t workers = options.workers == 0 ? default_worker_count() : options.workers;
  impl_ = std::make_unique<Impl>(workers);
  detail::install_blocking_pool(impl_->context, options.blocking_threads, options.blocking_wait_at_end);
  impl_->threads.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    // With two workers and the default name, the threads are corvalith-async-1 and
    // corvalith-async-2.
    impl_->threads.push_back(
        start_thread(fmt::format("{}-{}", options.name, i + 1), [context = &impl_->context] {
          // After a handler has thrown, run() may be entered again without a restart. It returns
          // normally once the context is stopped, and that ends the worker.
          for (;;) {
            try {
              context->run();
              return;
            } catch (const std::exception& e) {
              // Handlers of the program do not throw; one that does must not end the worker.
              base::log_error(kTarget, "a worker caught an exception and carried on error={}",
                              e.what());
            }
          }
        }));
  }
}

Runtime::~Runtime() { shutdown(); }

Executor Runtime::executor() const { return impl_->context.get_executor(); }

// Answers 0 after shutdown(), which empties the vector.
std::size_t Runtime::worker_count() const { return impl_->threads.size(); }

void Runtime::shutdown() {
  std::call_once(impl_->stopped, [this] {
    // Blocking jobs first, while the workers still run: an answer handed over now reaches its
    // task, and none can reach the context once it is stopping.
    detail::close_blocking_pool(impl_->context);
    impl_->guard.reset();
    // Dropping the guard alone would let run() return only when no work is left. stop() ends it
    // with tasks still waiting, so the join below doesn't depend on them.
    impl_->context.stop();
    impl_->threads.clear();  // joins
  });
}

struct AbortHandle::State {
  explicit State(Executor s) : strand(std::move(s)) {}

  Executor strand;
  asio::cancellation_signal signal;  // touched on the strand only
  bool ended = false;                // touched on the strand only
  // Set before the signal is emitted, so the completion handler can tell a requested stop from
  // another cancellation.
  std::atomic<bool> aborted{false};
  // Tells the same as `ended`, but may be read from any thread.
  std::atomic<bool> finished{false};
  std::mutex end_mutex;
  std::condition_variable ended_cv;
};

void AbortHandle::abort() const {
  if (!state_) return;
  state_->aborted.store(true);
  // A cancellation signal isn't thread-safe, so the emit is posted to the strand the task runs on.
  // The copied pointer keeps the state alive if the handle goes first, and `ended` is tested there
  // because the task may end before this runs.
  asio::post(state_->strand, [state = state_] {
    if (!state->ended) state->signal.emit(asio::cancellation_type::terminal);
  });
}

bool AbortHandle::is_finished() const { return state_ && state_->finished.load(); }

bool AbortHandle::wait_until_finished(std::chrono::milliseconds limit) const {
  // An empty handle has nothing to wait for and answers true, while is_finished() answers false
  // for it.
  if (!state_) return true;
  std::unique_lock lock(state_->end_mutex);
  return state_->ended_cv.wait_for(lock, limit, [this] { return state_->finished.load(); });
}

namespace detail {

void log_task_error(const std::string& name, const std::string& error) {
  base::log_warn(kTarget, "a task ended with an error task={} error={}", name, error);
}

}  // namespace detail

void spawn(const Executor& executor, std::string name, Task<void> task) {
  asio::co_spawn(task_strand(executor), std::move(task),
                 [name = std::move(name)](const std::exception_ptr& error) {
                   if (error) log_escaped(name, error);
                 });
}

AbortHandle spawn_abortable(const Executor& executor, std::string name, Task<void> task) {
  auto state = std::make_shared<AbortHandle::State>(task_strand(executor));
  asio::co_spawn(
      state->strand, std::move(task),
      asio::bind_cancellation_slot(
          state->signal.slot(),
          asio::bind_executor(state->strand, [state, name = std::move(name)](
                                                 const std::exception_ptr& error) {
            // The handler is bound to the strand, so this plain bool can't race with the check in
            // abort(). Its copy of `state` also keeps the signal alive for as long as the task
            // runs.
            state->ended = true;
            {
              // Without the mutex, a waiter could find `finished` false, miss the notification
              // before it sleeps, and then wait out its whole limit.
              std::lock_guard lock(state->end_mutex);
              state->finished.store(true);
            }
            state->ended_cv.notify_all();
            if (!error) return;
            // Both conditions are needed: a cancellation that abort() didn't ask for is logged as
            // an error, and so is a different exception that escapes after abort().
            if (state->aborted.load() && is_cancellation(error)) {
              base::log_debug(kTarget, "a task was stopped task={}", name);
              return;
            }
            log_escaped(name, error);
          })));
  return AbortHandle(std::move(state));
}

std::optional<base::InternalError> block_on(const Executor& executor, Task<void> task) {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::exception_ptr failure;
  asio::co_spawn(task_strand(executor), std::move(task), [&](const std::exception_ptr& error) {
    // The handler writes to locals of the blocked function. Notifying with the lock held keeps the
    // waiter from returning, and destroying done_cv, before notify_one() is through.
    std::lock_guard lock(mutex);
    failure = error;
    done = true;
    done_cv.notify_one();
  });
  std::unique_lock lock(mutex);
  done_cv.wait(lock, [&] { return done; });
  if (failure) return base::InternalError{exception_text(failure)};
  return std::nullopt;
}

Task<void> sleep_for(std::chrono::steady_clock::duration duration) {
  // The timer lives in the coroutine frame. A cancelled wait throws operation_aborted through here
  // into the calling task, which is how abort() ends a sleeping task.
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace corvalith::async
