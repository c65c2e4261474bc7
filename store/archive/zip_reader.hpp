// Reading ZIP archives that may be hostile, through libzip: the entries'
// names (UTF-8, else code page 437) and the sizes their headers declare, known
// before a byte is read; entry data read or copied with a cap on the bytes
// taken, whatever the header says, and with libzip's CRC-32 and size checks.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

struct zip;

namespace corvalith::store {

struct ZipEntryInfo {
  std::uint64_t index = 0;
  std::string name;             // the name as text
  std::uint64_t size = 0;       // the declared uncompressed size
};

// Why an entry could not be read or copied.
struct ZipReadError {
  enum class Kind : std::uint8_t {
    Header,  // the entry could not be opened
    Data,    // reading or checking its data failed
    Create,  // the copy's file could not be made
    Write,   // writing the copy failed
  };
  Kind kind = Kind::Data;
  std::string text;
  std::error_code io;  // for Create and Write
};

class ZipReader {
 public:
  struct OpenError {
    bool not_a_zip = false;  // the file opened but is not a readable archive, or not a regular file
    std::error_code io;      // the file itself could not be opened
  };
  [[nodiscard]] static std::expected<ZipReader, OpenError> open(const std::filesystem::path& path);

  ZipReader(ZipReader&& o) noexcept;
  ZipReader& operator=(ZipReader&&) = delete;
  ZipReader(const ZipReader&) = delete;
  ~ZipReader();

  std::uint64_t entry_count() const;
  // The entry's header as the central directory gives it; a failure is a
  // header error with the reader's text.
  [[nodiscard]] std::expected<ZipEntryInfo, ZipReadError> entry(std::uint64_t index) const;
  // The first entry whose name is exactly `name`.
  std::optional<std::uint64_t> find(std::string_view name) const;

  // The entry's data, at most `cap` + 1 bytes: more than `cap` tells the
  // caller the entry is over its limit.
  [[nodiscard]] std::expected<std::string, ZipReadError> read(std::uint64_t index, std::uint64_t cap) const;
  // Copies the data into `target` (created or truncated), at most `cap` + 1
  // bytes; the number of bytes copied.
  [[nodiscard]] std::expected<std::uint64_t, ZipReadError> copy_to_file(std::uint64_t index, const std::filesystem::path& target,
                                                          std::uint64_t cap) const;

 private:
  explicit ZipReader(::zip* archive) : archive_(archive) {}
  template <class Sink>
  [[nodiscard]] std::expected<std::uint64_t, ZipReadError> stream(std::uint64_t index, std::uint64_t cap, Sink&& sink) const;

  ::zip* archive_ = nullptr;
};

// A name's bytes as text: unchanged when they are UTF-8, else read as code page 437.
std::string zip_name_text(std::string_view raw);

}  // namespace corvalith::store
