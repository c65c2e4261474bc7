// The settings documents the store itself reads by key, and the one write
// of a settings document: an upsert in its own transaction on the writer.
// Readers hand back the raw JSON text; what it means is the caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/db/database.hpp"

namespace corvalith::store {

inline constexpr std::string_view kStreamHealthHistoryKey = "stream_health_history";
inline constexpr std::string_view kAlertDesignKey = "alert_design";
inline constexpr std::string_view kEngineKey = "engine";
inline constexpr std::string_view kBanListKey = "ban_list";
inline constexpr std::string_view kAlertRulesSeededKey = "alert_rules_seeded";

// The document stored under `key`, or none when no row has it. A value that
// is not text (NULL included) is a failure, not a missing document.
[[nodiscard]] StoreResult<std::optional<std::string>> read_setting_text(Connection& c, std::string_view key);

// Writes one document with the current time (0 for a clock before 1970).
[[nodiscard]] StoreStatus upsert_setting(Database& db, std::string_view key, std::string_view value);

// The upsert alone, for callers already inside a transaction on the writer.
[[nodiscard]] StoreStatus upsert_setting_row(Connection& c, std::string_view key, std::string_view value, std::int64_t now_ms);

[[nodiscard]] StoreStatus mark_alert_rules_seeded(Database& db);
// Seeded only when the document is the JSON literal true.
[[nodiscard]] StoreResult<bool> alert_rules_seeded(Connection& c);

}  // namespace corvalith::store
