// The alert queue's saves, newest first: a change hands over its whole saved
// document and goes on; one writer writes the newest document there is, a
// short moment after the last write, so the changes of a burst (each re-saves
// the whole queue) fold into a few writes. A write that fails is logged
// ("couldn't save the alert queue") and its document kept for the next writer
// or the quit, unless a newer one came.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace corvalith::store {
class Database;
}

namespace corvalith::engine {

class Engine;

// How long a writer lets changes gather before each write.
inline constexpr std::chrono::milliseconds kQueueSaveSettle{40};

// Writes the saved document when called.
using QueueDocument = std::function<std::string()>;

class AlertQueueSaves {
 public:
  // Keeps `document` as the newest state, written only if it is still the
  // newest when a write starts; true when no writer runs, so the caller
  // starts one.
  [[nodiscard]] bool offer(QueueDocument document);

  // Writes the newest document, if one waits; false when none did, and the
  // writer ends (also after a failed write with nothing newer). Blocks.
  [[nodiscard]] bool write_next(store::Database& db);

  // At quit: waits up to `deadline` for a write under way, then writes what
  // is still unsaved. False when the deadline passed first.
  [[nodiscard]] bool flush(store::Database& db, std::chrono::steady_clock::time_point deadline);

 private:
  bool write_one(store::Database& db, const std::string& document);

  std::mutex mutex_;
  std::optional<QueueDocument> pending_;
  bool writer_running_ = false;
  // One write at a time, so writes land oldest first (a condition variable:
  // ThreadSanitizer doesn't see timed mutexes locked with a deadline).
  bool writing_ = false;
  std::condition_variable turn_free_;
};

// Hands the document over and starts the writer when none runs.
void save_alert_queue_latest(Engine& engine, QueueDocument document);

// At quit, within `limit`; logs what it couldn't save.
void flush_alert_queue_saves(Engine& engine, std::chrono::milliseconds limit);

}  // namespace corvalith::engine
