// The size and SHA-256 of a whole file, read in pieces, for a backup upload.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace corvalith::store {

struct FileHash {
  std::uint64_t bytes = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
  bool operator==(const FileHash&) const = default;
};

// Blocking; run it as a job.
[[nodiscard]] std::expected<FileHash, std::error_code> hash_file(const std::filesystem::path& path);

}  // namespace corvalith::store
