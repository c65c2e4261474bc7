#include "engine/settings/settings_docs.hpp"

namespace corvalith::engine {

store::StoreResult<std::optional<std::string>> read_setting(store::Database& db, std::string_view key) {
  return db.with_reader_connection([&](store::Connection& c) { return store::read_setting_text(c, key); });
}

store::StoreStatus delete_setting(store::Database& db, std::string_view key) {
  return db.with_write_transaction([&](store::Connection& c) -> store::StoreStatus {
    auto done = store::execute(c, "DELETE FROM settings WHERE key = ?1", {key});
    if (!done) return std::unexpected(std::move(done.error()));
    return {};
  });
}

}  // namespace corvalith::engine
