// The "points" section of a tool import: each listed balance is paid to the
// viewer Corvalith knows, held for one not seen yet (paid when they chat), held
// for a match by hand, or skipped with its reason.
#pragma once

#include <cstdint>

#include "store/db/sqlite.hpp"
#include "store/import/tool_export.hpp"

namespace corvalith::store {

inline constexpr std::int64_t kMaxImportedPoints = 1'000'000'000'000;

// Sets (never adds to) the viewer's balance, clamped to 0..10^12.
[[nodiscard]] StoreStatus set_imported_balance(Connection& c, std::int64_t viewer_id, std::int64_t points);

[[nodiscard]] StoreStatus import_points(Connection& c, const ToolExport& tool_export, bool replace, bool write,
                          ImportSection& section);

}  // namespace corvalith::store
