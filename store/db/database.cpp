#include "store/db/database.hpp"

#include <sqlite3.h>

#include <cstring>

#include "base/try.hpp"
#include "store/db/backup.hpp"

namespace corvalith::store {

StoreResult<std::string> quick_check(Connection& c) { return query_one(c, "PRAGMA quick_check", {}, col0_text); }

StoreResult<Connection> open_database(const std::filesystem::path& path, bool quick_check) {
  auto opened = Connection::open(path);
  if (!opened) return std::unexpected(StoreError{StoreError::Open{std::move(opened.error().message)}});
  Connection c = std::move(*opened);
  // Each failure below drops `c`, which closes the connection.
  if (auto s = c.set_busy_timeout(kBusyTimeoutMs); !s) return std::unexpected(std::move(s.error()));
  // WAL mode stays with the file, but synchronous and foreign_keys belong to the connection, so
  // readers need this loop as much as the writer.
  for (const char* pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = ON"}) {
    if (auto s = c.execute_batch(pragma); !s) return std::unexpected(std::move(s.error()));
  }
  if (quick_check) {
    // The parameter hides the function of the same name, hence the store:: prefix.
    CORVALITH_TRY(auto answer, store::quick_check(c));
    if (answer != "ok") return std::unexpected(StoreError::damaged("database file", std::move(answer)));
  }
  return c;
}

StoreResult<std::vector<Connection>> open_reader_connections(const std::filesystem::path& path, std::size_t count) {
  std::vector<Connection> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto c = open_database(path, false);
    if (!c) return std::unexpected(std::move(c.error()));
    out.push_back(std::move(*c));
  }
  return out;
}

// The hook keeps a raw pointer to the writer's slot. It stays valid when the Database is moved,
// because the slot lives on the heap and only its unique_ptr changes hands.
Database::Database(std::filesystem::path data_folder, Connection writer, std::vector<Connection> readers)
    : data_folder_(std::move(data_folder)), writer_(std::make_unique<Slot>()) {
  writer_->conn = std::move(writer);
  if (writer_->conn.raw()) {
    // Every row change of the writer passes here, whichever code wrote it.
    sqlite3_update_hook(
        writer_->conn.raw(),
        [](void* slot, int, const char*, const char* table, sqlite3_int64) {
          if (std::strcmp(table, "overlays") == 0) static_cast<Slot*>(slot)->overlays_touched = true;
        },
        writer_.get());
  }
  readers_.reserve(readers.size());
  for (auto& r : readers) {
    auto slot = std::make_unique<Slot>();
    slot->conn = std::move(r);
    readers_.push_back(std::move(slot));
  }
}

Database::Database(Database&& o) noexcept
    : data_folder_(std::move(o.data_folder_)),
      writer_(std::move(o.writer_)),
      readers_(std::move(o.readers_)),
      next_reader_(o.next_reader_.load()) {}

Database::Slot& Database::pick_reader() {
  // With 3 readers, n = 4 gives index 1. With none, count is 1 to avoid dividing by zero, index 0
  // is not below size 0, and the writer is returned.
  const std::uint64_t n = next_reader_.fetch_add(1, std::memory_order_seq_cst);
  const std::uint64_t count = readers_.empty() ? 1 : readers_.size();
  const std::uint64_t index = n % count;
  if (index < readers_.size()) return *readers_[index];
  return *writer_;
}

StoreStatus Database::backup_database(std::string_view label) {
  return with_connection([&](Connection& c) -> StoreStatus {
    auto made = make_backup(c, data_folder_, label);
    if (!made) return std::unexpected(std::move(made.error()));
    return {};
  });
}

std::optional<std::filesystem::directory_entry> next_db_entry(std::filesystem::directory_iterator& listing) {
  const std::filesystem::directory_iterator end;
  std::error_code ec;
  while (listing != end) {
    // Copied before the increment, which moves the iterator off this entry.
    std::filesystem::directory_entry entry = *listing;
    listing.increment(ec);
    if (ec) {
      listing = end;
    }
    const std::string name = entry.path().filename().string();
    if (name.size() >= 3 && name.ends_with(".db")) return entry;
  }
  return std::nullopt;
}

}  // namespace corvalith::store
