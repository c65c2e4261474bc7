// Importing a ".corvadesign": the file is checked whole first (names, limits,
// manifest, every design and every media file), then the media its designs
// use are stored (once: files already in the library are reused), designs
// imported before are written over instead of copied, the others get new
// ids, and the references inside the designs are rewritten to match.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/design/design.hpp"
#include "store/db/database.hpp"
#include "store/design/design_reader.hpp"

namespace corvalith::store {

struct DesignImport {
  std::vector<core::Design> designs;  // as stored, in the order of their entries
  std::vector<std::string> replaced;  // ids of the user's designs written over
  std::vector<std::string> notes;
  std::uint64_t media_added = 0;
};

// `existing`: the user's designs an imported design may write over.
[[nodiscard]] DesignResult<DesignImport> import_design_file(Database& db, const std::filesystem::path& path,
                                              std::span<const core::Design> existing);

struct DesignEntryDesign {
  std::string entry;  // "designs/<n>.json"
  core::Design design;
};

[[nodiscard]] DesignResult<DesignImport> import_design_contents(Database& db, const OpenedDesignFile& file,
                                                  const std::filesystem::path& temp_folder,
                                                  const std::vector<DesignEntryDesign>& designs,
                                                  std::span<const core::Design> existing);

}  // namespace corvalith::store
