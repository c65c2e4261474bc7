// Writing a ".corvapack": every pack table as a JSON entry, the tips report,
// the media files, and the manifest last; written under a temporary name and
// moved onto the destination only when complete. And the digest over exactly
// the data a pack would carry, for telling whether anything changed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "store/archive/zip_writer.hpp"
#include "store/db/database.hpp"
#include "store/pack/pack_manifest.hpp"

namespace corvalith::store {

[[nodiscard]] StoreResult<PackManifest> export_pack(Database& db, const std::filesystem::path& destination,
                                      std::string_view app_version);

// 64 lowercase hex digits; the program's version and the clock don't change it.
[[nodiscard]] StoreResult<std::string> pack_content_hash(Database& db);

// The writer's failure as the store's file error: "file error: the pack
// couldn't be written: ...".
StoreError pack_write_error(const ZipWriteError& e);

}  // namespace corvalith::store
