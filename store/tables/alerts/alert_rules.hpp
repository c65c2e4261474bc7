// Alert rules: one JSON document per rule with the position that orders
// them, saved after the alert-rule check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/alerts/rules/alert_rule.hpp"
#include "core/model/platform.hpp"
#include "store/db/database.hpp"
#include "store/tables/readable_rows.hpp"

namespace corvalith::store {

inline constexpr std::size_t kMaxRuleIdBytes = 80;

// In position order. The first time the table is found empty it is filled
// with the built-in default rules; once they were saved, an empty table
// stays empty (the streamer removed them).
[[nodiscard]] StoreResult<std::vector<core::AlertRule>> list_alert_rules(Database& db);

// The same list for the start: a row that can't be read is set aside, left
// as it is and listed, and so is an unreadable seeded flag (the defaults are
// then not saved again).
StoreResult<ReadableRows<core::AlertRule>> list_readable_alert_rules(Database& db);

// A stored rule is kept in place; a new one goes after the last.
[[nodiscard]] StoreStatus save_alert_rule(Database& db, const core::AlertRule& rule);
[[nodiscard]] StoreStatus remove_alert_rule(Database& db, std::string_view id);

// On a connection the caller holds (inside its writer transaction).
[[nodiscard]] StoreResult<std::vector<core::AlertRule>> query_alert_rules(Connection& c);
[[nodiscard]] StoreResult<bool> alert_rule_exists(Connection& c, std::string_view id);
// A rule id no row uses yet: base, "_", the platform's word (and "_rest"),
// numbered from 2 when taken, never `avoid`, at most 80 bytes.
[[nodiscard]] StoreResult<std::string> make_alert_rule_id(Connection& c, std::string_view base, core::Platform platform, bool rest,
                                            std::optional<std::string_view> avoid);

}  // namespace corvalith::store
