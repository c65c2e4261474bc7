#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/execution_context.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include "base/async/blocking.hpp"
#include "base/async/detail/blocking_pool.hpp"
#include "base/async/runtime.hpp"
#include "base/async/thread_name.hpp"
#include "base/log.hpp"

namespace corvalith::async::detail {

namespace {

constexpr base::LogTarget kTarget{"corvalith::async"};
constexpr std::size_t kDefaultMaxThreads = 64;

struct Worker {
  std::jthread thread;
  bool busy = false;                        // from taking a job to the end of its delivery
  std::move_only_function<void()> deliver;  // the running job's, until its work ends
};

// The pool's state, shared with its threads: a thread still running a job when the pool is
// closed outlives the pool, and the context with it.
struct PoolState {
  PoolState(std::size_t max, std::chrono::milliseconds wait) : max_threads(max == 0 ? 1 : max), wait_at_end(wait) {}

  const std::size_t max_threads;
  const std::chrono::milliseconds wait_at_end;
  std::mutex mutex;
  std::condition_variable wake;     // a job was queued, or the pool closed
  std::condition_variable settled;  // a job ended or finished delivering
  std::deque<BlockingJob> jobs;
  std::list<Worker> workers;  // stable addresses: each thread holds its own entry
  std::size_t idle = 0;
  std::size_t delivering = 0;
  bool closed = false;
};

void work(const std::shared_ptr<PoolState>& state, Worker& self) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    ++state->idle;
    state->wake.wait(lock, [&] { return state->closed || !state->jobs.empty(); });
    --state->idle;
    if (state->closed) return;
    BlockingJob job = std::move(state->jobs.front());
    state->jobs.pop_front();
    self.busy = true;
    self.deliver = std::move(job.deliver);
    lock.unlock();
    if (job.work) job.work();  // jobs catch their own exceptions
    lock.lock();
    // Taken under the lock, so the close either waits for this delivery or has taken it away.
    auto deliver = std::move(self.deliver);
    self.deliver = nullptr;
    if (!deliver) {
      self.busy = false;
      lock.unlock();
      base::log_debug(kTarget, "a blocking job finished after the runtime ended; its result is dropped");
      // What the job holds goes last: once it is gone, this thread touches nothing of the program.
      return;
    }
    ++state->delivering;
    lock.unlock();
    job.work = nullptr;  // what the job held goes before its task resumes
    deliver();
    deliver = nullptr;
    lock.lock();
    --state->delivering;
    self.busy = false;
    state->settled.notify_all();
  }
}

void close_pool(PoolState& state) {
  std::deque<BlockingJob> dropped;
  std::vector<std::move_only_function<void()>> detached;
  std::vector<std::jthread> ended;
  {
    std::unique_lock lock(state.mutex);
    if (state.closed) return;
    state.closed = true;
    dropped.swap(state.jobs);
    state.wake.notify_all();
    auto running = [&] {
      for (const Worker& w : state.workers) {
        if (w.busy) return true;
      }
      return false;
    };
    state.settled.wait_for(lock, state.wait_at_end, [&] { return !running(); });
    for (Worker& w : state.workers) {
      if (w.deliver) detached.push_back(std::exchange(w.deliver, nullptr));
    }
    // Deliveries under way are short: they only queue the answer on the waiting task's strand.
    state.settled.wait(lock, [&] { return state.delivering == 0; });
    for (Worker& w : state.workers) {
      if (!w.thread.joinable()) continue;
      if (w.busy) {
        w.thread.detach();
      } else {
        ended.push_back(std::move(w.thread));
      }
    }
  }
  if (!detached.empty()) {
    base::log_warn(kTarget, "the runtime ended with blocking jobs still running; their results are dropped jobs={}",
                   detached.size());
  }
  // Outside the lock: destroying a job tells its waiting task that no answer comes.
  dropped.clear();
  detached.clear();
  ended.clear();  // joins
}

class BlockingPool final : public asio::execution_context::service {
 public:
  using key_type = BlockingPool;
  static inline asio::execution_context::id id;

  explicit BlockingPool(asio::execution_context& context, std::size_t max_threads = kDefaultMaxThreads,
                        std::chrono::milliseconds wait_at_end = kBlockingWaitAtEnd)
      : asio::execution_context::service(context),
        state_(std::make_shared<PoolState>(max_threads, wait_at_end)) {}

  ~BlockingPool() override { close_pool(*state_); }

  void submit(BlockingJob job) {
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->closed) {
        state_->jobs.push_back(std::move(job));
        // One thread per waiting job, so a job never waits behind another.
        if (state_->jobs.size() > state_->idle && state_->workers.size() < state_->max_threads) {
          Worker& worker = state_->workers.emplace_back();
          worker.thread = start_thread("corvalith-blocking", [state = state_, &worker] { work(state, worker); });
        } else {
          state_->wake.notify_one();
        }
        return;
      }
    }
    // Closed: the job is dropped here, outside the lock, and its caller told so.
  }

  void close() { close_pool(*state_); }

 private:
  // The context is going away; the runtime normally closed the pool before that.
  void shutdown() override { close_pool(*state_); }

  std::shared_ptr<PoolState> state_;
};

}  // namespace

std::uint64_t next_job_number() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

base::InternalError job_panicked(std::uint64_t number, const char* message) {
  if (message == nullptr) return {"task " + std::to_string(number) + " panicked"};
  return {"task " + std::to_string(number) + " panicked with message \"" + message + "\""};
}

base::InternalError job_cancelled(std::uint64_t number) {
  return {"task " + std::to_string(number) + " was cancelled"};
}

void install_blocking_pool(asio::execution_context& context, std::size_t max_threads,
                           std::chrono::milliseconds wait_at_end) {
  if (!asio::has_service<BlockingPool>(context)) asio::make_service<BlockingPool>(context, max_threads, wait_at_end);
}

void submit_blocking(const Executor& executor, BlockingJob job) {
  auto& context = asio::query(executor, asio::execution::context);
  // The work guard keeps the context running until the answer has been handed over; it goes
  // with the delivery, so a detached job never touches the context.
  job.deliver = [work = asio::make_work_guard(executor), deliver = std::move(job.deliver)]() mutable {
    deliver();
    work.reset();
  };
  asio::use_service<BlockingPool>(context).submit(std::move(job));
}

void close_blocking_pool(asio::execution_context& context) {
  if (asio::has_service<BlockingPool>(context)) asio::use_service<BlockingPool>(context).close();
}

}  // namespace corvalith::async::detail
