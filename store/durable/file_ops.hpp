// The file operations the durable primitives are built on. The system's are
// the default; tests put a layer in between to make the disk misbehave.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace corvalith::store {

using IoStatus = std::expected<void, std::error_code>;
template <class T>
using IoResult = std::expected<T, std::error_code>;

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Renames, replacing an existing target.
  virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual std::error_code remove(const std::filesystem::path& path);
  virtual std::error_code read(const std::filesystem::path& path, std::string& out);
  // Creates or truncates the file, writes all bytes, flushes them to the disk
  // and closes it. Other processes may read, write or delete it meanwhile.
  virtual std::error_code write_synced(const std::filesystem::path& path, std::string_view bytes);
  virtual std::error_code create_folders(const std::filesystem::path& path);
  // Flushes a folder's entries to the disk, so that a rename in it survives
  // a power cut.
  virtual std::error_code sync_folder(const std::filesystem::path& path);
  virtual void sleep_ms(std::uint32_t ms);
};

FileOps& system_file_ops();

}  // namespace corvalith::store
