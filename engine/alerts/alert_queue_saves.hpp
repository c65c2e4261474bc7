// The alert queue's saves as a group commit: a change hands over its whole saved
// document and gets a ticket; its frames and answer are released once a write
// that covers the ticket has ended, so what the overlays showed is in the stored
// queue when the program dies right after. One writer writes the newest document
// there is, and publishes what the writes it finished cover; the changes that
// come while a write runs go together in the next one. A write that fails is
// logged ("couldn't save the alert queue"), lets its changes go on, and keeps its
// document for the next writer or the quit, unless a newer one came.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/async/watch.hpp"

namespace corvalith::store {
class Database;
}

namespace corvalith::engine {

class Engine;

// Writes the saved document when called.
using QueueDocument = std::function<std::string()>;

class AlertQueueSaves {
 public:
  struct Offered {
    std::uint64_t ticket = 0;
    bool start_writer = false;  // no writer runs: the caller starts one
  };

  // Keeps `document` (and the speech clips it names) as the newest state,
  // written only if it is still the newest when a write starts.
  [[nodiscard]] Offered offer(QueueDocument document, std::vector<std::string> media);

  // Writes the newest document, if one waits; false when none did, and the
  // writer ends (also after a failed write with nothing newer). Blocks.
  [[nodiscard]] bool write_next(store::Database& db);

  // The writer couldn't run: what waits is left for the quit, and the changes
  // waiting for it go on.
  void writer_lost();

  // The newest ticket whose write has ended, well or not.
  [[nodiscard]] std::uint64_t settled() const { return settled_.get(); }
  [[nodiscard]] std::uint64_t last_offered() const;

  // At quit: waits up to `deadline` for a write under way, then writes what
  // is still unsaved. False when the deadline passed first.
  [[nodiscard]] bool flush(store::Database& db, std::chrono::steady_clock::time_point deadline);

  // The speech clips the stored queue names, and those of a save on its way.
  [[nodiscard]] std::vector<std::string> named_speech_media() const;
  // Start-up: the clips of the queue read from the store.
  void note_stored_media(std::vector<std::string> media);

 private:
  struct Pending {
    QueueDocument document;
    std::vector<std::string> media;
    std::uint64_t ticket = 0;
  };
  bool write_one(store::Database& db, const std::string& document);
  // After a write of `done`: its tickets settle; a failure keeps it unless a newer one came.
  void finish_write(Pending done, bool saved);

  mutable std::mutex mutex_;
  std::optional<Pending> pending_;
  std::vector<std::string> writing_media_;
  std::vector<std::string> stored_media_;
  std::uint64_t offered_ = 0;
  bool writer_running_ = false;
  // One write at a time, so writes land oldest first (a condition variable:
  // ThreadSanitizer doesn't see timed mutexes locked with a deadline).
  bool writing_ = false;
  std::condition_variable turn_free_;
  async::WatchSender<std::uint64_t> settled_ = async::watch<std::uint64_t>(0).first;
};

// Hands the document over, starts the writer when none runs, and answers the
// ticket to wait for.
[[nodiscard]] std::uint64_t save_alert_queue_latest(Engine& engine, QueueDocument document,
                                                    std::vector<std::string> media);

// At quit, within `limit`; logs what it couldn't save.
void flush_alert_queue_saves(Engine& engine, std::chrono::milliseconds limit);

}  // namespace corvalith::engine
