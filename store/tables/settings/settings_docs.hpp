// The settings documents the store itself reads and writes: the alert
// design in use, the health records of the last five streams, and removing a
// document by key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/db/database.hpp"
#include "store/tables/settings/health_record.hpp"

namespace corvalith::store {

inline constexpr std::size_t kHealthRecordsKept = 5;

[[nodiscard]] StoreResult<std::optional<std::string>> get_alert_design_id(Database& db);
[[nodiscard]] StoreStatus set_alert_design_id(Database& db, const std::optional<std::string>& id);
[[nodiscard]] StoreStatus delete_setting(Database& db, std::string_view key);

// The whole history document; none stored reads as an empty list.
[[nodiscard]] StoreResult<std::vector<StreamHealthRecord>> load_stream_health_history(Connection& c);
[[nodiscard]] StoreStatus store_stream_health_history(Connection& c, const std::vector<StreamHealthRecord>& records);

[[nodiscard]] StoreResult<std::vector<StreamHealthRecord>> list_stream_health_records(Database& db, std::size_t limit);
// Replaces the stored record of the same id or adds it, keeping the newest
// five; read and written in one transaction so concurrent saves keep both.
[[nodiscard]] StoreStatus save_stream_health_record(Database& db, StreamHealthRecord record);
// Every record still live ended uncleanly.
[[nodiscard]] StoreStatus close_live_stream_health_records(Database& db);

}  // namespace corvalith::store
