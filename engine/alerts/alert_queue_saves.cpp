#include "engine/alerts/alert_queue_saves.hpp"

#include <utility>

#include "base/async/blocking.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "engine/alerts/alert_queue_service.hpp"
#include "engine/engine.hpp"
#include "store/db/database.hpp"
#include "store/tables/alerts/alert_queue.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::dispatcher"};

}  // namespace

bool AlertQueueSaves::offer(QueueDocument document) {
  std::lock_guard lock(mutex_);
  pending_ = std::move(document);
  return !std::exchange(writer_running_, true);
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

bool AlertQueueSaves::write_next(store::Database& db) {
  std::optional<QueueDocument> doc;
  {
    std::unique_lock lock(mutex_);
    turn_free_.wait(lock, [&] { return !writing_; });
    doc = std::exchange(pending_, std::nullopt);
    if (!doc) {
      writer_running_ = false;
      return false;
    }
    writing_ = true;
  }
  const bool saved = write_one(db, (*doc)());
  bool more = true;
  {
    std::lock_guard lock(mutex_);
    writing_ = false;
    // A newer state is written next; else this one is kept for the next
    // change or the quit to try again.
    if (!saved && !pending_) {
      pending_ = std::move(*doc);
      writer_running_ = false;
      more = false;
    }
  }
  turn_free_.notify_all();
  return more;
}

bool AlertQueueSaves::flush(store::Database& db, std::chrono::steady_clock::time_point deadline) {
  std::optional<QueueDocument> doc;
  {
    std::unique_lock lock(mutex_);
    if (!turn_free_.wait_until(lock, deadline, [&] { return !writing_; })) return false;
    doc = std::exchange(pending_, std::nullopt);
    if (!doc) return true;
    writing_ = true;
  }
  const bool saved = write_one(db, (*doc)());
  {
    std::lock_guard lock(mutex_);
    writing_ = false;
    if (!saved && !pending_) pending_ = std::move(*doc);
  }
  turn_free_.notify_all();
  return true;
}

namespace {

async::Task<void> run_queue_saver(std::shared_ptr<AlertQueueSaves> saves, std::shared_ptr<store::Database> db) {
  for (;;) {
    auto settling = async::sleep_for(kQueueSaveSettle);
    co_await std::move(settling);
    auto writing = async::spawn_blocking([saves, db] { return saves->write_next(*db); });
    auto wrote = co_await std::move(writing);
    if (!wrote) {
      // Left for the quit to write.
      base::log_error(kLog, "couldn't save the alert queue err={}", wrote.error().message);
      co_return;
    }
    if (!*wrote) co_return;
  }
}

}  // namespace

void save_alert_queue_latest(Engine& engine, QueueDocument document) {
  std::shared_ptr<AlertQueueSaves> saves = engine.alerts().saves();
  if (!saves->offer(std::move(document))) return;
  async::spawn(engine.executor(), "alert queue save", run_queue_saver(std::move(saves), engine.store_handle()));
}

void flush_alert_queue_saves(Engine& engine, std::chrono::milliseconds limit) {
  if (!engine.alerts().saves()->flush(engine.store(), std::chrono::steady_clock::now() + limit)) {
    base::log_warn(kLog, "the alert queue's last change wasn't saved before quitting: a save took too long");
  }
}

}  // namespace corvalith::engine
