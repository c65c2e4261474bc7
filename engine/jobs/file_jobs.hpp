// Small file steps as blocking jobs: replacing a file durably with a ".bak"
// copy of what it held (the cloud backup's state, a scene collection), moving
// a finished model download into place, and reading one part of a file for a
// resumable upload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "golive/multistream_config.hpp"
#include "store/backup/cloud_backup_state.hpp"
#include "store/backup/file_hash.hpp"
#include "store/support/archive_save.hpp"

namespace corvalith::engine {

// The file holds `bytes` afterwards, or is left as it was.
[[nodiscard]] async::Task<EngineResult<std::expected<void, std::error_code>>> save_file_with_bak_job(
    std::filesystem::path path, std::string bytes);

// Why a finished model download did not take the model's place: the file
// system's error, or the job's own when it never ran. Its text is
// "couldn't save the model: <why>".
struct ModelNotSaved : std::variant<std::error_code, EngineError> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const ModelNotSaved& problem);

// Blocking: renames the download onto the model file; when that fails the
// download is removed.
[[nodiscard]] std::expected<void, ModelNotSaved> move_downloaded_model(const std::filesystem::path& download,
                                                                     const std::filesystem::path& model);

[[nodiscard]] async::Task<std::expected<void, ModelNotSaved>> move_downloaded_model_job(std::filesystem::path download,
                                                                                      std::filesystem::path model);

// Blocking: exactly `length` bytes from `offset` of the open file `fd`, which
// this closes on every path; a file that ends early is a file error.
[[nodiscard]] std::expected<std::string, std::error_code> read_file_part(int fd, std::uint64_t offset,
                                                                       std::size_t length);

// The job owns `fd` from here on.
[[nodiscard]] async::Task<EngineResult<std::expected<std::string, std::error_code>>> read_file_part_job(
    int fd, std::uint64_t offset, std::size_t length);

// The log view's lines (studio/session/log_tail.hpp: read_log_lines), oldest first.
[[nodiscard]] async::Task<EngineResult<std::expected<std::vector<std::string>, std::error_code>>> read_log_job(
    std::filesystem::path log, std::size_t wanted);

// A support archive saved into the user's folder (store/support/archive_save.hpp).
[[nodiscard]] async::Task<EngineResult<std::expected<store::SavedArchive, store::ArchiveSaveError>>>
save_support_archive_job(std::filesystem::path folder, std::string file_name, std::string bytes);

// What the external OBS's multistream plug-in would stream for `profile`
// (golive/multistream_config.hpp).
[[nodiscard]] async::Task<EngineResult<std::optional<std::vector<golive::MultistreamOutput>>>>
read_multistream_config_job(std::vector<std::filesystem::path> candidates, std::string profile);

// The size and digest of a file to upload (store/backup/file_hash.hpp).
[[nodiscard]] async::Task<EngineResult<std::expected<store::FileHash, std::error_code>>> hash_file_job(
    std::filesystem::path path);

// The cloud backup's saved state (store/backup/cloud_backup_state.hpp); a job
// that never ran is none as well, like every other failure of the read.
[[nodiscard]] async::Task<std::optional<store::Saved>> load_cloud_backup_state_job(std::filesystem::path data_folder);

}  // namespace corvalith::engine
