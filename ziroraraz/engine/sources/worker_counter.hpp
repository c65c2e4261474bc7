// Counts of the reopen workers that still exist, hung ones included: one per source
// and one for the engine. A worker's hold is taken when its job is made and given
// back when the job ends, whether its thread ran, failed to start or never started.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvalith::ziroraraz {

using WorkerCounter = std::atomic<std::uint32_t>;

// One worker counted in its source's counter and in the engine's.
class WorkerHold {
 public:
  WorkerHold() = default;
  WorkerHold(std::shared_ptr<WorkerCounter> source, std::shared_ptr<WorkerCounter> total)
      : source_(std::move(source)), total_(std::move(total)) {
    source_->fetch_add(1);
    total_->fetch_add(1);
  }
  ~WorkerHold() { release(); }
  WorkerHold(WorkerHold&& o) noexcept : source_(std::move(o.source_)), total_(std::move(o.total_)) {}
  WorkerHold& operator=(WorkerHold&& o) noexcept {
    if (this != &o) {
      release();
      source_ = std::move(o.source_);
      total_ = std::move(o.total_);
    }
    return *this;
  }
  WorkerHold(const WorkerHold&) = delete;
  WorkerHold& operator=(const WorkerHold&) = delete;

 private:
  void release() {
    if (source_) source_->fetch_sub(1);
    if (total_) total_->fetch_sub(1);
    source_.reset();
    total_.reset();
  }
  std::shared_ptr<WorkerCounter> source_;
  std::shared_ptr<WorkerCounter> total_;
};

// Tickets of open and reopen jobs, from one counter for the process that only grows,
// so a late worker can never match a newer job.
[[nodiscard]] std::uint64_t next_reopen_ticket();

}  // namespace corvalith::ziroraraz
