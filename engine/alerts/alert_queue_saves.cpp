/*
 * Saves the queue through a single waiting slot: an offer overwrites the slot, a writer or the
 * quit empties it, and the end of the write settles its ticket. The mutex guards the slot, flags
 * and clip lists but is free during the database write, so changes can keep coming; `writing_`
 * keeps two writes from overlapping. The saver coroutine repeats this on the blocking pool and
 * publishes after each round.
 */
#include "engine/alerts/alert_queue_saves.hpp"

#include <utility>

#include "base/async/blocking.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/engine.hpp"
#include "store/db/database.hpp"
#include "store/tables/alerts/alert_queue.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::dispatcher"};

}  // namespace

// Each document is the whole state, so overwriting a waiting one loses nothing. The running flag
// is read and set in one step under the lock, so of several callers only one is told to start a
// writer.
AlertQueueSaves::Offered AlertQueueSaves::offer(QueueDocument document, std::vector<std::string> media) {
  std::lock_guard lock(mutex_);
  pending_ = Pending{std::move(document), std::move(media), ++offered_};
  return {offered_, !std::exchange(writer_running_, true)};
}

bool AlertQueueSaves::write_one(store::Database& db, const std::string& document) {
  auto saved = db.with_write_transaction([&](store::Connection& c) -> store::StoreStatus {
    CORVALITH_CHECK_OR_RETURN(store::upsert_alert_queue_row(c, document));
    return {};
  });
  if (saved) return true;
  base::log_error(kLog, "couldn't save the alert queue err={}", store::to_text(saved.error()));
  return false;
}

void AlertQueueSaves::finish_write(Pending done, bool saved) {
  // Copied first, because `done` may be moved away before the ticket is sent.
  const std::uint64_t ticket = done.ticket;
  {
    std::lock_guard lock(mutex_);
    writing_ = false;
    writing_media_.clear();
    if (saved) {
      stored_media_ = std::move(done.media);
    } else if (!pending_) {
      pending_ = std::move(done);  // for the next change or the quit to try again
    }
  }
  turn_free_.notify_all();
  settled_.send(ticket);
}

bool AlertQueueSaves::write_next(store::Database& db) {
  Pending doc;
  {
    std::unique_lock lock(mutex_);
    turn_free_.wait(lock, [&] { return !writing_; });
    if (!pending_) {
      writer_running_ = false;
      return false;
    }
    // Leaves the slot empty, so a change offered during the write shows up as newer.
    doc = std::move(*std::exchange(pending_, std::nullopt));
    writing_ = true;
    // Keeps the clips named while their document is in neither the slot nor the store.
    writing_media_ = doc.media;
  }
  const bool saved = write_one(db, doc.document());
  bool more = true;
  if (!saved) {
    std::lock_guard lock(mutex_);
    // Must come before finish_write, which may put the failed document back and make the slot look
    // newly filled. Clearing the flag under the same lock means a later offer starts a new writer,
    // which then waits for `writing_` to clear.
    if (!pending_) {
      writer_running_ = false;
      more = false;
    }
  }
  finish_write(std::move(doc), saved);
  return more;
}

void AlertQueueSaves::writer_lost() {
  std::uint64_t offered = 0;
  {
    std::lock_guard lock(mutex_);
    writer_running_ = false;
    offered = offered_;
  }
  settled_.send(offered);
}

std::uint64_t AlertQueueSaves::last_offered() const {
  std::lock_guard lock(mutex_);
  return offered_;
}

// The deadline limits only the wait for another write, not the write made here. True also covers a
// write that was tried and failed, which write_one logs.
bool AlertQueueSaves::flush(store::Database& db, std::chrono::steady_clock::time_point deadline) {
  Pending doc;
  {
    std::unique_lock lock(mutex_);
    if (!turn_free_.wait_until(lock, deadline, [&] { return !writing_; })) return false;
    if (!pending_) return true;
    doc = std::move(*std::exchange(pending_, std::nullopt));
    writing_ = true;
    writing_media_ = doc.media;
  }
  const bool saved = write_one(db, doc.document());
  finish_write(std::move(doc), saved);
  return true;
}

// A clip named by both the stored and a newer queue appears more than once.
std::vector<std::string> AlertQueueSaves::named_speech_media() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out = stored_media_;
  out.insert(out.end(), writing_media_.begin(), writing_media_.end());
  if (pending_) out.insert(out.end(), pending_->media.begin(), pending_->media.end());
  return out;
}

void AlertQueueSaves::note_stored_media(std::vector<std::string> media) {
  std::lock_guard lock(mutex_);
  stored_media_ = std::move(media);
}

namespace {

// Writes while there is something to write, and after each write publishes the
// changes it covered.
async::Task<void> run_queue_saver(EngineRef engine) {
  // The blocking job shares ownership of both objects, so they live until it ends.
  std::shared_ptr<AlertQueueSaves> saves = engine->alerts().saves();
  std::shared_ptr<store::Database> db = engine->store_handle();
  for (;;) {
    auto writing = async::spawn_blocking([saves, db] { return saves->write_next(*db); });
    auto wrote = co_await std::move(writing);
    // An error here means the job itself failed, unlike a false result, which means the writer is
    // done.
    if (!wrote) {
      base::log_error(kLog, "couldn't save the alert queue err={}", wrote.error().message);
      saves->writer_lost();
    }
    auto releasing = delete_released_clips(*engine, publish_settled_changes(*engine));
    co_await std::move(releasing);
    // Checked after publishing, so the changes covered by the last round still go out.
    if (!wrote || !*wrote) co_return;
  }
}

}  // namespace

std::uint64_t save_alert_queue_latest(Engine& engine, QueueDocument document, std::vector<std::string> media) {
  const auto offered = engine.alerts().saves()->offer(std::move(document), std::move(media));
  // The writer holds the engine until its last write is published.
  if (offered.start_writer) async::spawn(engine.executor(), "alert queue save", run_queue_saver(engine.shared_from_this()));
  return offered.ticket;
}

void flush_alert_queue_saves(Engine& engine, std::chrono::milliseconds limit) {
  if (!engine.alerts().saves()->flush(engine.store(), std::chrono::steady_clock::now() + limit)) {
    base::log_warn(kLog, "the alert queue's last change wasn't saved before quitting: a save took too long");
  }
  // What the last write covered goes out; its clips are left for the next start's housekeeping.
  (void)publish_settled_changes(engine);
}

}  // namespace corvalith::engine
