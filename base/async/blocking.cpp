#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/execution_context.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include "base/async/blocking.hpp"
#include "base/async/detail/blocking_pool.hpp"
#include "base/async/thread_name.hpp"

namespace corvalith::async::detail {

namespace {

constexpr std::size_t kDefaultMaxThreads = 64;

class BlockingPool final : public asio::execution_context::service {
 public:
  using key_type = BlockingPool;
  static inline asio::execution_context::id id;

  explicit BlockingPool(asio::execution_context& context, std::size_t max_threads = kDefaultMaxThreads)
      : asio::execution_context::service(context), max_threads_(max_threads == 0 ? 1 : max_threads) {}

  ~BlockingPool() override { shutdown(); }

  void submit(std::move_only_function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      if (!stopping_) {
        jobs_.push_back(std::move(job));
        // One thread per waiting job, so a job never waits behind another.
        if (jobs_.size() > idle_ && threads_.size() < max_threads_) {
          threads_.push_back(start_thread("corvalith-blocking", [this] { work(); }));
        } else {
          wake_.notify_one();
        }
        return;
      }
    }
    // Shut down: the job is dropped here, outside the lock, and its caller told so.
  }

 private:
  // Called when the context shuts down: jobs not started yet are dropped, running ones end.
  void shutdown() override {
    std::deque<std::move_only_function<void()>> dropped;
    std::vector<std::jthread> threads;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      dropped.swap(jobs_);
      threads.swap(threads_);
    }
    wake_.notify_all();
    dropped.clear();
    threads.clear();  // joins
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (stopping_) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();  // jobs catch their own exceptions
      job = nullptr;
      lock.lock();
    }
  }

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> jobs_;
  std::vector<std::jthread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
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

void install_blocking_pool(asio::execution_context& context, std::size_t max_threads) {
  if (!asio::has_service<BlockingPool>(context)) asio::make_service<BlockingPool>(context, max_threads);
}

void submit_blocking(const Executor& executor, std::move_only_function<void()> job) {
  auto& context = asio::query(executor, asio::execution::context);
  // The work guard keeps the context running until the answer has been posted back.
  auto guarded = [work = asio::make_work_guard(executor), job = std::move(job)]() mutable {
    job();
    work.reset();
  };
  asio::use_service<BlockingPool>(context).submit(std::move(guarded));
}

}  // namespace corvalith::async::detail
