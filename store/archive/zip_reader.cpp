/*
 * Opens zip archives read-only through libzip, lists and finds their entries, and unpacks one to a
 * string or a file. Both ways of unpacking go through stream(), which reads in chunks and applies
 * the size limits, and differ only in the sink they pass. An entry over the caller's cap is not an
 * error here: at most one byte beyond the cap is delivered, so the caller has to compare the
 * resulting size with its cap.
 */
#include "store/archive/zip_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <utility>

#include "base/text/utf8.hpp"

namespace corvalith::store {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Code page 437, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Closes an opened entry on every way out.
struct EntryFile {
  zip_file_t* f;
  ~EntryFile() {
    if (f != nullptr) zip_fclose(f);
  }
};

}  // namespace

// A name is taken as UTF-8 only if all of it is valid; otherwise each high byte goes through the
// code page table. A lone byte 0x81, for example, is no valid UTF-8, so entry 1 of the table,
// U+00FC, is written in its place.
std::string zip_name_text(std::string_view raw) {
  if (base::valid_utf8(raw)) return std::string(raw);
  std::string out;
  out.reserve(raw.size() * 2);
  for (char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      base::append_utf8(out, kCp437High[b - 0x80]);
    }
  }
  return out;
}

std::expected<ZipReader, ZipReader::OpenError> ZipReader::open(const std::filesystem::path& path) {
  // Without O_NONBLOCK a FIFO blocks the open until something writes to it.
  // The type is checked on the descriptor, after opening, so the path can't
  // be swapped for another file in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // The flag in OpenError is false when a system call failed, with its errno beside it, and true
  // when the file was reached but isn't a usable archive.
  if (fd < 0) return std::unexpected(OpenError{false, {errno, std::system_category()}});
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved before the close, which may overwrite errno.
    const std::error_code ec(errno, std::system_category());
    ::close(fd);
    return std::unexpected(OpenError{false, ec});
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(OpenError{true, {}});
  }
  // The flag was wanted for the open alone, so it is cleared before libzip reads from the
  // descriptor.
  if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const std::error_code ec(errno, std::system_category());
    ::close(fd);
    return std::unexpected(OpenError{false, ec});
  }
  int code = 0;
  // zip_fdopen takes the descriptor over when it succeeds.
  ::zip* archive = zip_fdopen(fd, ZIP_RDONLY | ZIP_CHECKCONS, &code);
  // On failure the descriptor is still ours to close. On success it belongs to the archive and
  // must not be closed here.
  if (archive == nullptr) {
    ::close(fd);
    return std::unexpected(OpenError{true, {}});
  }
  return ZipReader(archive);
}

// The source is left with null, so its destructor doesn't release the archive a second time.
ZipReader::ZipReader(ZipReader&& o) noexcept : archive_(std::exchange(o.archive_, nullptr)) {}

ZipReader::~ZipReader() {
  // Releases the archive without trying to write anything back.
  if (archive_ != nullptr) zip_discard(archive_);
}

std::uint64_t ZipReader::entry_count() const {
  const zip_int64_t n = zip_get_num_entries(archive_, 0);
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::expected<ZipEntryInfo, ZipReadError> ZipReader::entry(std::uint64_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  // The raw flag returns the name's bytes as stored, without libzip's own conversion, so that
  // zip_name_text alone decides how they are read.
  if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &st) != 0) {
    return std::unexpected(ZipReadError{ZipReadError::Kind::Header, zip_strerror(archive_), {}});
  }
  if ((st.valid & ZIP_STAT_NAME) == 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
    return std::unexpected(ZipReadError{ZipReadError::Kind::Header, "the entry's header is incomplete", {}});
  }
  return ZipEntryInfo{index, zip_name_text(st.name), st.size};
}

// Walks the entries from the start and compares decoded names, exactly and with case. Of several
// entries with the same name the first is found.
std::optional<std::uint64_t> ZipReader::find(std::string_view name) const {
  const std::uint64_t n = entry_count();
  for (std::uint64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(archive_, i, ZIP_FL_ENC_RAW);
    if (raw != nullptr && zip_name_text(raw) == name) return i;
  }
  return std::nullopt;
}

template <class Sink>
std::expected<std::uint64_t, ZipReadError> ZipReader::stream(std::uint64_t index, std::uint64_t cap,
                                                             Sink&& sink) const {
  auto info = entry(index);
  if (!info) return std::unexpected(std::move(info.error()));
  EntryFile file{zip_fopen_index(archive_, index, 0)};
  if (file.f == nullptr) return std::unexpected(ZipReadError{ZipReadError::Kind::Header, zip_strerror(archive_), {}});
  std::array<char, kChunk> buf;
  std::uint64_t total = 0;
  // Never more than the cap plus one byte, and never more than the header
  // declared: data longer than its header says is damage, not content.
  const std::uint64_t limit = std::min(cap, info->size) + 1;
  // With a cap of 100 and a declared size of 40 the limit is 41, and a 41st byte proves the header
  // wrong. With a declared size of 500 it is 101, and the loop ends with a total of 101. An entry
  // that fits asks for one byte more than it holds, which is what brings libzip to its end checks.
  while (total < limit) {
    const std::uint64_t want = std::min<std::uint64_t>(buf.size(), limit - total);
    const zip_int64_t n = zip_fread(file.f, buf.data(), want);
    if (n < 0) return std::unexpected(ZipReadError{ZipReadError::Kind::Data, zip_file_strerror(file.f), {}});
    if (n == 0) return total;  // libzip has checked the CRC-32 and the size at the end
    total += static_cast<std::uint64_t>(n);
    // Checked before the sink is called, so a chunk that runs past the declared size is never
    // passed on.
    if (total > info->size) {
      return std::unexpected(ZipReadError{ZipReadError::Kind::Data, "the entry holds more data than its header says", {}});
    }
    if (auto ec = sink(std::string_view(buf.data(), static_cast<std::size_t>(n)))) {
      return std::unexpected(ZipReadError{ZipReadError::Kind::Write, ec.message(), ec});
    }
  }
  return total;  // over the cap: the caller refuses it
}

std::expected<std::string, ZipReadError> ZipReader::read(std::uint64_t index, std::uint64_t cap) const {
  std::string out;
  auto n = stream(index, cap, [&](std::string_view chunk) {
    out.append(chunk);
    return std::error_code{};
  });
  if (!n) return std::unexpected(std::move(n.error()));
  return out;
}

std::expected<std::uint64_t, ZipReadError> ZipReader::copy_to_file(std::uint64_t index,
                                                                   const std::filesystem::path& target,
                                                                   std::uint64_t cap) const {
  // The target is created or emptied before the entry is looked at, so after an error it can be
  // there empty or partly written.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::error_code ec(errno, std::system_category());
    return std::unexpected(ZipReadError{ZipReadError::Kind::Create, ec.message(), ec});
  }
  auto n = stream(index, cap, [&](std::string_view chunk) {
    std::size_t done = 0;
    while (done < chunk.size()) {
      // A write may take only part of the chunk, so the rest is offered again from where it
      // stopped; one interrupted by a signal is simply repeated.
      const ssize_t w = ::write(fd, chunk.data() + done, chunk.size() - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return std::error_code(errno, std::system_category());
      }
      done += static_cast<std::size_t>(w);
    }
    return std::error_code{};
  });
  // The close comes first in the condition so that it runs in every case. It can report a write
  // error that came late, but an earlier error from stream() takes precedence.
  if (::close(fd) != 0 && n) {
    std::error_code ec(errno, std::system_category());
    return std::unexpected(ZipReadError{ZipReadError::Kind::Write, ec.message(), ec});
  }
  return n;
}

}  // namespace corvalith::store
