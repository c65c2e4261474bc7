// What each item installed from the community Store brought: its version,
// package digest, designs, alert rules and plug-in, and the user's own
// default alert looks it displaced so that removing it gives them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "core/alerts/rules/alert_variation.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

struct DisplacedDefault {
  std::string rule_id;
  core::Variation variation;
  bool operator==(const DisplacedDefault&) const = default;
};
CORVALITH_JSON_RECORD(DisplacedDefault);

struct StoreInstallRecord {
  std::string item_id;
  std::string kind;
  std::string format;
  std::string title;
  std::string version;
  std::string creator_id;
  std::string creator_name;
  std::string package_sha256;
  std::vector<std::string> design_ids;
  std::vector<std::string> rule_ids;
  std::optional<std::string> plugin_id;
  std::int64_t installed_at = 0;
  std::int64_t updated_at = 0;
  std::vector<DisplacedDefault> displaced;
  bool operator==(const StoreInstallRecord&) const = default;
};
CORVALITH_JSON_RECORD(StoreInstallRecord);

[[nodiscard]] StoreResult<std::vector<StoreInstallRecord>> list_store_installs(Database& db);
[[nodiscard]] StoreResult<std::optional<StoreInstallRecord>> get_store_install(Database& db, std::string_view item_id);
// The record unchanged, inside the caller's transaction; a stored row keeps
// its first `installed_at`.
[[nodiscard]] StoreStatus write_store_install(Connection& c, const StoreInstallRecord& record);
// Stamps the times, writes, and reads the record back as stored.
[[nodiscard]] StoreResult<StoreInstallRecord> upsert_store_install(Database& db, const StoreInstallRecord& record);
[[nodiscard]] StoreStatus delete_store_install(Database& db, std::string_view item_id);

// The stamping every install write uses: `installed_at` filled when 0,
// `updated_at` never below the caller's value.
StoreInstallRecord stamp_store_install(StoreInstallRecord record, std::int64_t now);

}  // namespace corvalith::store
