// Writing standard ZIP archives through libzip: entries stored or deflated at
// level 6, every one with the fixed modification time 1980-01-01 00:00:00,
// no folder entries and no comment. Entry bytes are kept until finish();
// file entries are streamed from their files when the archive is written, so
// large media never sit in memory.
#pragma once

#include <deque>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

struct zip;
struct zip_source;

namespace corvalith::store {

enum class ZipCompression : std::uint8_t { Store, Deflate };

// A failure of the writer: libzip's error code and the system's, when any.
struct ZipWriteError {
  int zip = 0;
  int system = 0;
};
// libzip's own description, "Write error: No space left on device".
std::string to_text(const ZipWriteError& e);

// The error as an I/O error whose text names the archive that could not be
// written: "the pack couldn't be written: Write error: ...".
enum class ZipArchiveKind : std::uint8_t { Pack, DesignFile };
std::error_code zip_write_error_code(ZipArchiveKind kind, const ZipWriteError& e);

class ZipWriter {
 public:
  // Starts an archive at `path`, created or truncated.
  [[nodiscard]] static std::expected<ZipWriter, ZipWriteError> create(const std::filesystem::path& path);

  ZipWriter(ZipWriter&& o) noexcept;
  ZipWriter& operator=(ZipWriter&&) = delete;
  ZipWriter(const ZipWriter&) = delete;
  ~ZipWriter();  // an archive never finished is dropped unwritten

  [[nodiscard]] std::expected<void, ZipWriteError> add_bytes(std::string_view name, std::string bytes, ZipCompression compression);
  // The file is read when the archive is finished.
  [[nodiscard]] std::expected<void, ZipWriteError> add_file(std::string_view name, const std::filesystem::path& file,
                                            ZipCompression compression);

  // Writes the archive (entries and central directory) and closes it. The
  // archive's file is then complete but not yet flushed to the disk.
  [[nodiscard]] std::expected<void, ZipWriteError> finish();

 private:
  explicit ZipWriter(::zip* archive) : archive_(archive) {}
  // Adds the source under `name`; a source the archive did not take is freed.
  [[nodiscard]] std::expected<void, ZipWriteError> add_source(std::string_view name, ::zip_source* source,
                                                              ZipCompression compression);
  [[nodiscard]] std::expected<void, ZipWriteError> place(std::int64_t index, ZipCompression compression);

  ::zip* archive_ = nullptr;
  std::deque<std::string> buffers_;  // entry bytes, alive until finish()
};

// Where an archive is written before it takes its final name: the target
// with its extension replaced by "<kind>.partial" ("a.corvapack" gives
// "a.corvapack.partial"; "backup" and ".hidden" get ".<kind>.partial" added).
std::filesystem::path partial_archive_path(const std::filesystem::path& target, std::string_view kind);

// Flushes a finished file's bytes to the disk.
std::error_code sync_file(const std::filesystem::path& path);

}  // namespace corvalith::store
