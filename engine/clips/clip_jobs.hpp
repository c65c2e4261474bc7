// The engine's clip jobs: the list the job routes read, the one run slot that
// lets a single job work at a time (first come, first served), and each
// waiting or running job's cancel signal. Jobs live in memory only; their
// numbers start again at 1 with every run of the program.
//
//   auto [job, cancel] = create_clip_job(jobs, ClipJobKind::Captions, "Captions for a");
//   cancel_clip_job(jobs, job.id);          // the job's task ends it as cancelled
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "base/async/watch.hpp"
#include "engine/clips/clip_job.hpp"
#include "engine/clips/clip_job_finish.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kMaxActiveClipJobs = 20;
inline constexpr std::size_t kKeptClipJobs = 50;

// Raised once, seen by every waiter; stays raised.
class JobCancel {
 public:
  JobCancel();
  void raise();
  [[nodiscard]] bool raised() const { return raised_.load(); }
  // Ends once the signal is raised (at once when it was already).
  [[nodiscard]] async::Task<void> wait();

 private:
  std::atomic<bool> raised_{false};
  async::WatchSender<bool> changes_;
};

struct ClipJobs {
  async::Semaphore run_slot{1};
  ClipJobList list;
  std::atomic<std::uint64_t> next_number{0};
  // Only waiting and running jobs have one; their task removes it at the end.
  LockedValue<std::map<std::string, std::shared_ptr<JobCancel>, std::less<>>> cancels;
};

// Queued, progress 0, started now; the oldest finished records go while more
// than kKeptClipJobs are kept.
[[nodiscard]] std::pair<ClipJob, std::shared_ptr<JobCancel>> create_clip_job(ClipJobs& jobs, ClipJobKind kind,
                                                                             std::string label);
[[nodiscard]] std::optional<ClipJob> get_clip_job(const ClipJobs& jobs, std::string_view id);
[[nodiscard]] std::size_t count_active_clip_jobs(const ClipJobs& jobs);
// Clamped to 0..1; an unknown id changes nothing.
void set_job_progress(ClipJobs& jobs, std::string_view id, float fraction);
// Raises the signal of a waiting or running job; gives the job as it is now
// (its task turns it into cancelled), none for an unknown id.
[[nodiscard]] std::optional<ClipJob> cancel_clip_job(ClipJobs& jobs, std::string_view id);

enum class DismissOutcome : std::uint8_t { Removed, NotFound, StillRunning };
// Removes a finished job from the list.
[[nodiscard]] DismissOutcome dismiss_clip_job(ClipJobs& jobs, std::string_view id);

}  // namespace corvalith::engine
