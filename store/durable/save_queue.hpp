// The process-wide save queue's shared state: the newest pending job per
// path, under one lock, with one condition variable for waiters. The durable
// primitives read it (a rename waits for queued saves of its source; a read
// sees queued bytes); the queue's worker and enqueue build on it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "store/durable/file_ops.hpp"

namespace corvalith::store {

using SaveWriter = std::function<IoStatus(const std::filesystem::path&, std::string_view)>;

struct SaveJob {
  struct Save {
    std::string contents;
    SaveWriter writer;
  };
  struct Remove {};
  std::variant<Save, Remove> job;
};

// What a failed queued save is remembered by, so one failure is told once.
struct SaveFailureSignature {
  std::optional<std::int32_t> os_error_code;
  int kind = 0;  // the error's std::errc value, 0 for another kind
};

struct QueuedSave {
  std::filesystem::path path;
  SaveJob job;
  std::uint64_t sequence = 0;
};

struct SaveQueue {
  std::mutex mutex;
  std::condition_variable changed;  // signalled to all after each enqueue and each finished job
  std::unordered_map<std::string, QueuedSave> pending;  // by save_path_key
  std::deque<std::string> order;
  std::uint64_t next_sequence = 0;
  bool worker_started = false;
  std::unordered_map<std::string, SaveFailureSignature> last_failure;
};

// The one queue of the process, made on first use and never destroyed.
SaveQueue& save_queue();

// A path compared component by component: either slash separates, repeated
// separators and "." components make no difference; case is kept.
std::string save_path_key(const std::filesystem::path& path);

// Blocks until the queue holds no pending save or removal for `path`.
void wait_for_queued_save(const std::filesystem::path& path);

}  // namespace corvalith::store
