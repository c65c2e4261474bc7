// The import answer (a pack import, a cloud backup restore): what each table
// received, how many media files, the backup made first, and the settings keys
// held back.
#pragma once

#include "base/json/value_fwd.hpp"
#include "store/pack/pack_import.hpp"

namespace corvalith::store {

// "imported", "media_files", "backup" and "held_back", always written.
[[nodiscard]] json::Value import_result_to_json(const PackImportSummary& summary);

}  // namespace corvalith::store
