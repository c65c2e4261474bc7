// The data pack and design package files as blocking jobs, for the export and
// import routes and the restore of a cloud backup. Each answers the store's
// own result; the program's version goes into every file written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "core/design/design.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/design/design_manifest.hpp"
#include "store/pack/pack_import.hpp"
#include "store/pack/pack_manifest.hpp"

namespace corvalith::engine {

// Makes the target's folder first (a bare file name needs none); a folder that
// can't be made is the store's file error and nothing is written.
[[nodiscard]] async::Task<EngineResult<store::PackManifest>> export_pack_job(const Engine& engine,
                                                                             std::filesystem::path target);

[[nodiscard]] async::Task<EngineResult<store::PackImportSummary>> import_pack_job(const Engine& engine,
                                                                                  std::filesystem::path pack);

[[nodiscard]] async::Task<EngineResult<store::DesignManifest>> export_design_job(
    const Engine& engine, core::Design design, std::optional<core::Design> alert_design, std::filesystem::path target);

// The hash of what a pack of the store would hold, so that a cloud backup can
// skip an unchanged store: 64 lowercase hex digits.
[[nodiscard]] async::Task<EngineResult<std::string>> backup_content_hash_job(const Engine& engine);

// Blocking: the folder step of the pack export, then the export.
[[nodiscard]] store::StoreResult<store::PackManifest> export_pack_to(store::Database& db,
                                                                     const std::filesystem::path& target);

}  // namespace corvalith::engine
