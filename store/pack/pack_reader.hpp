// Reading a pack that may be hostile, before anything is changed: the archive
// opened and checked against its limits (entries, declared sizes, one entry's
// size), the manifest and the table entries read, and the media entries
// copied into a folder of the import's own under names that can only be
// media ids. Nothing here touches the database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "store/archive/zip_reader.hpp"
#include "store/db/sqlite.hpp"
#include "store/pack/pack_manifest.hpp"

namespace corvalith::store {

inline constexpr std::uint64_t kPackMaxEntries = 20000;
inline constexpr std::uint64_t kPackMaxTotalBytes = 4294967296;  // 4 GiB, exactly this passes
inline constexpr std::uint64_t kPackMaxEntryBytes = 67108864;    // 64 MiB, exactly this passes

// One table entry of a pack: its rows in the order of the file.
struct PackTableRows {
  std::string table;
  std::vector<json::Value> rows;  // each an object
};

struct OpenedPack {
  ZipReader archive;
  PackManifest manifest;
  std::vector<PackTableRows> tables;  // in pack-table order; tables the pack lacks are left out
};

// Opens the pack and reads its manifest and table entries, refusing what the
// limits or the format do not allow (errors carry a PackError, or are file errors).
[[nodiscard]] StoreResult<OpenedPack> open_pack(const std::filesystem::path& path);

// The entry's bytes; none when the archive has no entry of that name.
[[nodiscard]] StoreResult<std::optional<std::string>> read_pack_entry(const ZipReader& archive, std::string_view name);

// Checks the name and declared size of every "media/{id}" entry, and copies
// the first entry of each id in `wanted` into `folder` as the file {id};
// the ids copied, in archive order. Media no row asks for is never written,
// and nor is anything outside "media/".
[[nodiscard]] StoreResult<std::vector<std::string>> extract_pack_media(const ZipReader& archive, const std::filesystem::path& folder,
                                                         const std::set<std::string, std::less<>>& wanted);

}  // namespace corvalith::store
