// The tables a pack carries, in the one order the export, the digest and the
// import share, and their rows as JSON objects.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "store/db/sqlite.hpp"

namespace corvalith::store {

inline constexpr std::array<std::string_view, 16> kPackTables = {
    "settings", "overlays", "alert_rules",       "media",            "designs",        "goals",
    "commands", "timers",   "autoreplies",       "counters",         "quotes",         "viewers",
    "viewer_identities",    "loyalty_balances",  "pending_points",   "imported_tips",
};

// Every row of `table` (one of kPackTables; it goes into the statement as it
// is), each an object with one member per column in byte order of the names:
// integers, finite reals (else null), texts; NULL and BLOB as null.
[[nodiscard]] StoreResult<std::vector<json::Value>> select_table_rows(Connection& c, std::string_view table);

}  // namespace corvalith::store
