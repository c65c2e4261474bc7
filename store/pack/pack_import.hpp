// Importing a ".corvapack": the pack is read and checked whole before anything
// changes (pack_reader), a "before-import" backup is taken, the rows are
// merged in one transaction (a pack row replaces the local row with its key,
// other local rows stay), and the media files the rows name are moved into
// the media folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/archive/zip_reader.hpp"
#include "store/db/database.hpp"
#include "store/pack/pack_reader.hpp"
#include "store/pack/pack_row_checks.hpp"

namespace corvalith::store {

struct PackImportSummary {
  std::map<std::string, std::uint64_t> imported;  // rows each table entry held, after the settings filter
  std::uint64_t media_files = 0;                   // files placed in the media folder
  std::string backup;                              // the "before-import" backup's path
  std::vector<std::string> held_back;              // settings keys a pack never sets, in pack order
  std::vector<SkippedPackRow> skipped;             // rows that failed their checks, in pack order
};

[[nodiscard]] StoreResult<PackImportSummary> import_pack(Database& db, const std::filesystem::path& path);

// Keeps the pack's settings rows this computer may take, with this
// computer's own machine-local engine settings in the "engine" row; the keys
// of the rows held back, each once.
[[nodiscard]] std::vector<std::string> filter_pack_settings(Database& db, std::vector<PackTableRows>& tables);

// Extracts the media the rows ask for, takes the backup, merges the rows and
// places the files.
[[nodiscard]] StoreResult<PackImportSummary> apply_pack_import(Database& db, const ZipReader& archive,
                                                 const std::filesystem::path& temp_folder,
                                                 std::vector<PackTableRows>& tables);

}  // namespace corvalith::store
