// The "loyalty_settings" section of a tool import: the other tool's points
// settings laid over the current ones, checked, and stored, or reported as a
// conflict with what is set up here already.
#pragma once

#include "store/db/sqlite.hpp"
#include "store/import/tool_export.hpp"

namespace corvalith::store {

[[nodiscard]] StoreStatus import_loyalty_settings(Connection& c, const ToolExport& tool_export, bool replace, bool write,
                                    ImportSection& section);

}  // namespace corvalith::store
