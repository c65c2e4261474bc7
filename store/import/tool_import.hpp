// Importing a StreamElements or Streamlabs data export: a preview that only
// reads and reports what would happen, and an apply that takes a backup
// first and then does the same work in one transaction.
#pragma once

#include <utility>
#include <vector>

#include "store/db/database.hpp"
#include "store/import/tool_export.hpp"

namespace corvalith::store {

// Works every section of `kinds` in order on `c`, which the caller holds
// alone; with `write` false it changes nothing.
[[nodiscard]] StoreResult<std::vector<std::pair<ImportKind, ImportSection>>> run_tool_import(Connection& c,
                                                                              const ToolExport& tool_export,
                                                                              bool replace, bool write);

[[nodiscard]] StoreResult<ImportPreview> import_preview(Database& db, const ToolExport& tool_export);

// The backup is labelled "before-streamelements-import" or "before-streamlabs-import".
[[nodiscard]] StoreResult<ImportResult> import_apply(Database& db, const ToolExport& tool_export, bool replace);

}  // namespace corvalith::store
