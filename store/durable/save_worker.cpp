/*
 * Runs queued saves and removals on one detached thread, or on the caller's when none can be
 * started. enqueue_save puts the newest job for a path in the pending map and appends its key to
 * the order list; a worker step takes the oldest key, copies the job, writes it with no lock held,
 * reports the outcome and only then erases the entry. Because the entry stays until the end,
 * readers keep seeing the queued bytes and the waits cover the write and the notice. Sequence
 * numbers tell whether a newer job arrived during the write.
 */
#include "store/durable/save_worker.hpp"

#include <pthread.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "store/db/store_error.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::store {

namespace {

constexpr base::LogTarget kLogTarget{"corvalith_store::durable"};

// A category of its own keeps the value from being taken for an errno: os_error_code returns
// nothing for it.
class SaveErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "corvalith.save"; }
  std::string message(int) const override { return "the save stopped unexpectedly"; }
};

const SaveErrorCategory& save_category() {
  // Never destroyed: the detached worker may still name a failure while the program ends.
  static const auto* category = new SaveErrorCategory();
  return *category;
}

// The listener sits apart from the queue's own lock, so that taking a
// reference to it never waits for map work and the call runs with no lock.
struct ListenerSlot {
  std::mutex mutex;
  std::shared_ptr<const SaveListener> listener;
};

ListenerSlot& listener_slot() {
  static ListenerSlot* slot = new ListenerSlot();  // never destroyed, like the queue
  return *slot;
}

std::optional<std::int32_t> os_error_code(const std::error_code& ec) {
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) return ec.value();
  return std::nullopt;
}

int kind_code(SaveErrorKind k) {
  switch (k) {
    case SaveErrorKind::NotFound: return ENOENT;
    case SaveErrorKind::PermissionDenied: return EACCES;
    case SaveErrorKind::WouldBlock: return EAGAIN;
    case SaveErrorKind::ResourceBusy: return EBUSY;
    case SaveErrorKind::StorageFull: return ENOSPC;
    case SaveErrorKind::QuotaExceeded: return EDQUOT;
    case SaveErrorKind::Other: return 0;
  }
  return 0;
}

// Undoes kind_code by trying each kind in turn; 0 belongs to none of those listed and so gives
// Other.
SaveErrorKind kind_of_code(int code) {
  for (auto k : {SaveErrorKind::NotFound, SaveErrorKind::PermissionDenied, SaveErrorKind::WouldBlock,
                 SaveErrorKind::ResourceBusy, SaveErrorKind::StorageFull, SaveErrorKind::QuotaExceeded}) {
    if (kind_code(k) == code) return k;
  }
  return SaveErrorKind::Other;
}

void worker_loop() {
  ::pthread_setname_np(::pthread_self(), "corvalith-save");
  SaveQueue& q = save_queue();
  for (;;) {
    {
      std::unique_lock lock(q.mutex);
      q.changed.wait(lock, [&] { return !q.order.empty(); });
    }
    // The lock is dropped first, since the step takes the same non-recursive mutex itself.
    run_next_queued_save();
  }
}

// Starts the worker unless it runs; false when no thread could be made.
// Called with the queue's lock held.
bool ensure_worker_started(SaveQueue& q) {
  if (q.worker_started) return true;
  // Set under the caller's lock, so two enqueues can't both start a thread.
  q.worker_started = true;
  try {
    std::thread(worker_loop).detach();
    return true;
  } catch (const std::system_error&) {
    q.worker_started = false;  // the next enqueue tries again
    return false;
  }
}

void tell_listener(const SaveNotice& notice) {
  std::shared_ptr<const SaveListener> listener;
  {
    ListenerSlot& slot = listener_slot();
    std::lock_guard lock(slot.mutex);
    // This copy keeps the function alive through the call even if another listener is installed
    // meanwhile.
    listener = slot.listener;
  }
  if (!listener || !*listener) return;
  try {
    (*listener)(notice);
  } catch (...) {
    // The listener's own trouble must not stop the worker.
  }
}

}  // namespace

SaveErrorKind save_error_kind(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory) return SaveErrorKind::NotFound;
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    return SaveErrorKind::PermissionDenied;
  }
  if (ec == std::errc::operation_would_block || ec == std::errc::resource_unavailable_try_again) {
    return SaveErrorKind::WouldBlock;
  }
  if (ec == std::errc::device_or_resource_busy) return SaveErrorKind::ResourceBusy;
  if (ec == std::errc::no_space_on_device) return SaveErrorKind::StorageFull;
  // std::errc has no value for a full quota, so the raw number is compared.
  if (os_error_code(ec) == EDQUOT) return SaveErrorKind::QuotaExceeded;
  return SaveErrorKind::Other;
}

// The value must not be 0: run_next_queued_save takes an error_code that tests false for success.
std::error_code save_stopped_unexpectedly() { return {1, save_category()}; }

SaveWriter default_save_writer() {
  return [](const std::filesystem::path& path, std::string_view bytes) { return save_file_with_bak(path, bytes); };
}

void enqueue_save(const std::filesystem::path& path, SaveJob job) {
  SaveQueue& q = save_queue();
  const std::string key = save_path_key(path);
  bool started = true;
  {
    std::lock_guard lock(q.mutex);
    const std::uint64_t sequence = ++q.next_sequence;
    auto [it, inserted] = q.pending.try_emplace(key);
    it->second.path = path;
    it->second.job = std::move(job);  // a newer job drops the older bytes
    it->second.sequence = sequence;
    // Each enqueue adds an element, even for a path already pending. Two saves of one file before
    // the worker runs leave two elements and one entry: the first step writes the newest job, the
    // second finds nothing.
    q.order.push_back(key);
    started = ensure_worker_started(q);
  }
  q.changed.notify_all();
  // With no worker, one step here matches the one element just added.
  if (!started) run_next_queued_save();
}

bool queued_save_state(const std::filesystem::path& path) {
  SaveQueue& q = save_queue();
  const std::string key = save_path_key(path);
  std::lock_guard lock(q.mutex);
  auto it = q.pending.find(key);
  return it != q.pending.end() && std::holds_alternative<SaveJob::Remove>(it->second.job.job);
}

bool wait_for_saves(std::chrono::nanoseconds limit) {
  SaveQueue& q = save_queue();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(q.mutex);
  for (;;) {
    // Tested before the deadline, so a limit of zero still answers true for an empty queue.
    if (q.pending.empty()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // A part of a millisecond counts as a whole one.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    q.changed.wait_for(lock, left);
  }
}

bool wait_for_queued_save_for(const std::filesystem::path& path, std::chrono::nanoseconds limit) {
  SaveQueue& q = save_queue();
  const std::string key = save_path_key(path);
  std::unique_lock lock(q.mutex);
  return q.changed.wait_for(lock, limit, [&] { return !q.pending.contains(key); });
}

// A notice already being delivered may still reach the old listener after this returns.
void set_save_listener(SaveListener listener) {
  std::shared_ptr<const SaveListener> next;
  if (listener) next = std::make_shared<const SaveListener>(std::move(listener));
  std::shared_ptr<const SaveListener> previous;
  {
    ListenerSlot& slot = listener_slot();
    std::lock_guard lock(slot.mutex);
    previous = std::exchange(slot.listener, std::move(next));
  }
  // `previous` is released here, outside the lock.
}

bool run_next_queued_save() {
  SaveQueue& q = save_queue();
  std::string key;
  std::filesystem::path path;
  SaveJob job;
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(q.mutex);
    if (q.order.empty()) return false;
    key = std::move(q.order.front());
    q.order.pop_front();
    auto it = q.pending.find(key);
    if (it == q.pending.end()) return true;  // an earlier step wrote its newest job
    path = it->second.path;
    job = it->second.job;  // the entry keeps its bytes for readers
    sequence = it->second.sequence;
  }

  std::error_code failure;
  if (auto* save = std::get_if<SaveJob::Save>(&job.job)) {
    try {
      auto written = save->writer ? save->writer(path, save->contents) : default_save_writer()(path, save->contents);
      if (!written) failure = written.error();
    } catch (...) {
      // Turned into an ordinary failure, so that the entry is still cleared below and an exception
      // doesn't leave the worker thread.
      failure = save_stopped_unexpectedly();
    }
  } else {
    remove_file_and_bak(path);  // its failures are logged there; a removal counts as done
  }

  std::optional<SaveNotice> notice;
  {
    std::lock_guard lock(q.mutex);
    if (failure) {
      base::log_error(kLogTarget, "a queued save failed after retrying error={} file={}", io_error_text(failure),
                      path.string());
      SaveFailureSignature signature{os_error_code(failure), kind_code(save_error_kind(failure))};
      // An existing signature is left as it was, so the comparison sees the previous failure: a
      // full disk twice is told once, and a permission error after it is told again.
      auto [it, first] = q.last_failure.try_emplace(key, signature);
      const bool changed =
          first || it->second.os_error_code != signature.os_error_code || it->second.kind != signature.kind;
      it->second = signature;
      if (changed) notice = SaveNotice{path, SaveNotice::Failed{signature.os_error_code, kind_of_code(signature.kind)}};
    } else if (q.last_failure.erase(key) > 0) {
      notice = SaveNotice{path, SaveNotice::SavedAgain{}};
    }
  }
  // Called while the entry is still pending: wait_for_saves can't return before the listener has
  // run, and a save the listener queues is covered by the same wait. The listener must not wait
  // for this path, whose entry is cleared only after it returns.
  if (notice) tell_listener(*notice);

  {
    std::lock_guard lock(q.mutex);
    // A newer job queued meanwhile keeps its entry; its own order element writes it.
    if (auto it = q.pending.find(key); it != q.pending.end() && it->second.sequence == sequence) q.pending.erase(it);
  }
  q.changed.notify_all();
  return true;
}

std::vector<std::filesystem::path> queued_save_paths() {
  SaveQueue& q = save_queue();
  std::lock_guard lock(q.mutex);
  std::vector<std::filesystem::path> out;
  out.reserve(q.pending.size());
  // A job being written is included, as its entry is still there.
  for (const auto& [key, entry] : q.pending) out.push_back(entry.path);
  return out;
}

std::vector<std::filesystem::path> finish_saves_at_quit(std::chrono::nanoseconds limit) {
  if (wait_for_saves(limit)) return {};
  // Saves may finish between the timeout and this listing, so it can be shorter, even empty.
  std::vector<std::filesystem::path> left = queued_save_paths();
  for (const auto& p : left) {
    base::log_error(kLogTarget, "a queued save was not written before quit file={}", p.string());
  }
  return left;
}

}  // namespace corvalith::store
