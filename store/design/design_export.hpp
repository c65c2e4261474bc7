// Writing a ".corvadesign": one design, or a theme with its alert design, and
// the pictures, sounds and videos they use, each named by the digest of its
// content; written under a temporary name and moved onto the target only
// when complete.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/design/design.hpp"
#include "store/db/database.hpp"
#include "store/design/design_manifest.hpp"

namespace corvalith::store {

// The designs are not changed; the file holds rewritten copies.
[[nodiscard]] StoreResult<DesignManifest> export_design(Database& db, const core::Design& design,
                                          const std::optional<core::Design>& alert_design,
                                          const std::filesystem::path& target, std::string_view app_version);

// The file extension for a media type: "png", "jpg", ..., "mp4" for any other.
std::string_view design_media_extension(std::string_view mime);

}  // namespace corvalith::store
