// Durable files: replacing, renaming, removing and reading files in the data
// folder so that a crash never leaves a half-written file, and a file another
// program holds open for a moment does not make a save fail.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "store/durable/file_ops.hpp"

namespace corvalith::store {

inline constexpr int kRetryAttempts = 8;
inline constexpr std::uint32_t kFirstRetryWaitMs = 15;

// Permission denied, would block or resource busy: a file held for a moment.
bool is_retryable_io_error(const std::error_code& ec);

// The file's ".bak" copy: the full path with ".bak" appended.
std::filesystem::path bak_path(const std::filesystem::path& path);

// Waits for queued saves of `from`, then renames over `to` with retries, and
// flushes the target's folder so the rename itself is on the disk.
[[nodiscard]] IoStatus rename_with_retry(const std::filesystem::path& from, const std::filesystem::path& to,
                           FileOps& ops = system_file_ops());

// A file that is not there counts as removed.
[[nodiscard]] IoStatus remove_file_with_retry(const std::filesystem::path& path, FileOps& ops = system_file_ops());

// Reads the whole file under the retry policy.
[[nodiscard]] IoResult<std::string> read_file_with_retry(const std::filesystem::path& path, FileOps& ops = system_file_ops());

// The file holds exactly `bytes` afterwards, or is left as it was.
[[nodiscard]] IoStatus write_file_atomic(const std::filesystem::path& path, std::string_view bytes, FileOps& ops = system_file_ops());

// Like write_file_atomic, after refreshing the ".bak" copy from the current
// file when that file is well-formed JSON.
[[nodiscard]] IoStatus save_file_with_bak(const std::filesystem::path& path, std::string_view bytes, FileOps& ops = system_file_ops());

// Removes the file and its ".bak" copy; failures are only logged.
void remove_file_and_bak(const std::filesystem::path& path, FileOps& ops = system_file_ops());

// The newest contents of a file, counting saves queued but not yet written.
[[nodiscard]] IoResult<std::string> pending_save_contents(const std::filesystem::path& path, FileOps& ops = system_file_ops());

// The temporary file name of the next write of `path`.
std::filesystem::path next_temporary_path(const std::filesystem::path& path);

}  // namespace corvalith::store
