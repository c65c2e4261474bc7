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

std::optional<QueueDocument> AlertQueueSaves::take(bool ends_writer) {
  std::lock_guard lock(mutex_);
  std::optional<QueueDocument> doc = std::exchange(pending_, std::nullopt);
  if (!doc && ends_writer) writer_running_ = false;
  return doc;
}

bool AlertQueueSaves::write_one(store::Database& db, const std::string& document) {
  auto saved = db.with_write_transaction([&](store::Connection& c) -> store::StoreStatus {
    CHECK(store::upsert_alert_queue_row(c, document));
    return {};
  });
  if (saved) return true;
  base::log_error(kLog, "couldn't save the alert queue err={}", store::to_text(saved.error()));
  return false;
}

bool AlertQueueSaves::write_next(store::Database& db) {
  std::unique_lock write(writing_);
  std::optional<QueueDocument> doc = take(true);
  if (!doc) return false;
  if (write_one(db, (*doc)())) return true;
  // A newer state is written next; else this one is kept for the next
  // change or the quit to try again.
  std::lock_guard lock(mutex_);
  if (pending_) return true;
  pending_ = std::move(*doc);
  writer_running_ = false;
  return false;
}

bool AlertQueueSaves::flush(store::Database& db, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock write(writing_, deadline);
  if (!write.owns_lock()) return false;
  std::optional<QueueDocument> doc = take(false);
  if (!doc) return true;
  if (write_one(db, (*doc)())) return true;
  std::lock_guard lock(mutex_);
  if (!pending_) pending_ = std::move(*doc);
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
