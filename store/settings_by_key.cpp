/*
 * Reads and upserts single rows of the settings table by key. Reads run on whatever connection the
 * caller holds, while upsert_setting opens a write transaction and runs upsert_setting_row inside
 * it. The seeding flag is an ordinary row that goes through the same two paths.
 */
#include "store/settings_by_key.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/time.hpp"

namespace corvalith::store {

namespace {

constexpr std::string_view kUpsert =
    "INSERT INTO settings(key, value, updated_at) VALUES (?1, ?2, ?3)\n"
    "             ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at";

}  // namespace

StoreResult<std::optional<std::string>> read_setting_text(Connection& c, std::string_view key) {
  return query_optional(c, "SELECT value FROM settings WHERE key = ?1", {key}, col0_text);
}

StoreStatus upsert_setting_row(Connection& c, std::string_view key, std::string_view value, std::int64_t now_ms) {
  auto changed = execute(c, kUpsert, {key, value, now_ms});
  if (!changed) return std::unexpected(std::move(changed.error()));
  return {};
}

StoreStatus upsert_setting(Database& db, std::string_view key, std::string_view value) {
  // The clock is read under the writer lock: of two saves of one key, the later
  // commit then never carries the earlier time.
  return db.with_write_transaction(
      [&](Connection& c) { return upsert_setting_row(c, key, value, base::now_unix_ms()); });
}

StoreStatus mark_alert_rules_seeded(Database& db) { return upsert_setting(db, kAlertRulesSeededKey, "true"); }

StoreResult<bool> alert_rules_seeded(Connection& c) {
  auto text = read_setting_text(c, kAlertRulesSeededKey);
  if (!text) return std::unexpected(std::move(text.error()));
  // No row means not seeded yet; a failed read has already left above as an error.
  if (!*text) return false;
  // Text that doesn't parse, or that holds anything but a boolean, such as 1, reads as false and
  // is not an error.
  auto v = json::parse_value(**text);
  return v && v->is_boolean() && v->get<bool>();
}

}  // namespace corvalith::store
