// Saving a support archive into a folder the user chose: the file appears
// whole or not at all, and never over an archive already there ("report.zip",
// then "report-2.zip" ... "report-1000.zip").
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace corvalith::store {

struct SavedArchive {
  std::string file_name;
  std::filesystem::path path;
  bool operator==(const SavedArchive&) const = default;
};

// "too many existing diagnostics archives"
struct TooManyArchives {
  bool operator==(const TooManyArchives&) const = default;
};

struct ArchiveSaveError {
  std::variant<std::error_code, TooManyArchives> error;
};
[[nodiscard]] std::string to_text(const ArchiveSaveError& e);

inline constexpr int kMaxArchiveNumber = 1000;

// Gives the finished `temporary` file the first free name of `file_name` in
// `folder` by a hard link (a copy into a new file where links fail for another
// reason), never replacing a file; the temporary file is removed in every case.
[[nodiscard]] std::expected<SavedArchive, ArchiveSaveError> save_file_under_free_name(
    const std::filesystem::path& temporary, const std::filesystem::path& folder, std::string_view file_name);

// Blocking: writes `bytes` to a hidden ".<name>.<16 hex>.part" file in the
// folder, then saves it under a free name.
[[nodiscard]] std::expected<SavedArchive, ArchiveSaveError> save_support_archive(const std::filesystem::path& folder,
                                                                              std::string_view file_name,
                                                                              std::string_view bytes);

}  // namespace corvalith::store
