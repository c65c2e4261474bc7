// The Database handle: one writer connection and the reader connections of
// corvalith.db, each behind its own lock, and the ways an operation gets a
// connection. Every change runs as one transaction on the writer.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/db/sqlite.hpp"

namespace corvalith::store {

inline constexpr std::string_view kDatabaseFileName = "corvalith.db";
inline constexpr int kBusyTimeoutMs = 5000;
inline constexpr std::size_t kReaderCount = 3;

// Opens one connection with the store's settings (busy timeout, WAL,
// synchronous NORMAL, foreign keys); `quick_check` also verifies the file.
[[nodiscard]] StoreResult<Connection> open_database(const std::filesystem::path& path, bool quick_check);

// The first answer of "PRAGMA quick_check" ("ok" when the file is sound).
[[nodiscard]] StoreResult<std::string> quick_check(Connection& c);

// `count` connections without the check; on a failure the opened ones close.
[[nodiscard]] StoreResult<std::vector<Connection>> open_reader_connections(const std::filesystem::path& path, std::size_t count);

class Database {
 public:
  Database(std::filesystem::path data_folder, Connection writer, std::vector<Connection> readers);
  Database(Database&& o) noexcept;
  Database& operator=(Database&&) = delete;
  Database(const Database&) = delete;

  const std::filesystem::path& data_folder() const { return data_folder_; }
  std::size_t reader_count() const { return readers_.size(); }

  // Runs `op(Connection&)` on the next reader in turn, under its lock; with
  // no readers, on the writer under the writer lock.
  template <class F>
  auto with_reader_connection(F&& op) -> std::invoke_result_t<F&, Connection&> {
    Slot& slot = pick_reader();
    std::lock_guard lock(slot.mutex);
    return op(slot.conn);
  }

  // Runs `op(Connection&)` on the writer under the writer lock.
  template <class F>
  auto with_connection(F&& op) -> std::invoke_result_t<F&, Connection&> {
    std::lock_guard lock(writer_->mutex);
    WriteSettle settle{*writer_};
    return op(writer_->conn);
  }

  // Runs `op(Connection&)` inside one transaction on the writer: committed
  // when it succeeds, rolled back on any failure, so nothing of a failed
  // operation stays.
  template <class F>
  auto with_write_transaction(F&& op) -> std::invoke_result_t<F&, Connection&> {
    using R = std::invoke_result_t<F&, Connection&>;
    std::lock_guard lock(writer_->mutex);
    WriteSettle settle{*writer_};
    Connection& c = writer_->conn;
    if (auto b = c.execute_batch("BEGIN DEFERRED"); !b) return R(std::unexpect, std::move(b.error()));
    RollbackGuard guard{c};
    R result = op(c);
    if (!result) return result;  // the guard rolls back
    if (auto commit = c.execute_batch("COMMIT"); !commit) return R(std::unexpect, std::move(commit.error()));
    return result;
  }

  // A labelled copy of the database, made under the writer lock.
  [[nodiscard]] StoreStatus backup_database(std::string_view label);

  // Grows after each write of the overlays table has ended (committed or not),
  // so a copy of the overlays read at one value is current while it stands.
  [[nodiscard]] std::uint64_t overlays_generation() const { return writer_->overlays_generation.load(); }

 private:
  struct Slot {
    std::mutex mutex;
    Connection conn;
    bool overlays_touched = false;  // the writer's row hook, under the mutex
    std::atomic<std::uint64_t> overlays_generation{0};
  };
  // Counts a write of the overlays table once it is over, still under the lock.
  struct WriteSettle {
    Slot& slot;
    ~WriteSettle() {
      if (!slot.overlays_touched) return;
      slot.overlays_touched = false;
      slot.overlays_generation.fetch_add(1);
    }
  };
  // Rolls back whatever transaction is still open when the operation ends,
  // also when it ends by an exception; a failed rollback is ignored.
  struct RollbackGuard {
    Connection& c;
    ~RollbackGuard() {
      if (c.in_transaction()) (void)c.execute_batch("ROLLBACK");
    }
  };

  Slot& pick_reader();

  std::filesystem::path data_folder_;
  std::unique_ptr<Slot> writer_;
  std::vector<std::unique_ptr<Slot>> readers_;
  std::atomic<std::uint64_t> next_reader_{0};
};

// The next entry of a folder listing whose name ends in ".db" (at least three
// characters); entries that cannot be read are skipped.
std::optional<std::filesystem::directory_entry> next_db_entry(std::filesystem::directory_iterator& listing);

}  // namespace corvalith::store
