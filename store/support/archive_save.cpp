/*
 * Writes an archive's bytes to a temporary file inside the target folder, then gives that file its
 * final name. save_support_archive checks the name, fills the temporary file and closes it, and
 * only then lets save_file_under_free_name try the numbered names in turn. Both files sit in one
 * folder, so a hard link can normally publish the finished contents in a single step, and the link
 * fails if the name is taken.
 */
#include "store/support/archive_save.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <fmt/format.h>

#include "store/db/store_error.hpp"

namespace corvalith::store {

namespace {

// Reads errno, so it must run straight after the failed system call, before another call can
// overwrite it.
std::error_code last_error() { return {errno, std::system_category()}; }

// Number 1 is the name as given. Later numbers go before the ending, and ".zip" is added if it was
// missing: "report.zip" with 2 gives "report-2.zip", "notes" with 2 gives "notes-2.zip".
std::string candidate_name(std::string_view file_name, int n) {
  if (n == 1) return std::string(file_name);
  std::string_view stem = file_name;
  if (stem.ends_with(".zip")) stem.remove_suffix(4);
  return fmt::format("{}-{}.zip", stem, n);
}

std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(last_error());
    // No progress on a non-empty buffer would repeat this loop forever, so it counts as an I/O
    // error.
    if (n == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    // A write may take only part of the bytes; the next round sends the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// A copy into a file created new: an existing name is reported, never replaced.
std::expected<void, std::error_code> copy_new(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec);
  if (ec) return std::unexpected(ec);
  return {};
}

}  // namespace

std::string to_text(const ArchiveSaveError& e) {
  if (std::holds_alternative<TooManyArchives>(e.error)) return "too many existing diagnostics archives";
  return io_error_text(std::get<std::error_code>(e.error));
}

std::expected<SavedArchive, ArchiveSaveError> save_file_under_free_name(const std::filesystem::path& temporary,
                                                                        const std::filesystem::path& folder,
                                                                        std::string_view file_name) {
  // Holds the answer for running out of names, so a loop that ends without a break needs no
  // further handling.
  std::expected<SavedArchive, ArchiveSaveError> out = std::unexpected(ArchiveSaveError{TooManyArchives{}});
  for (int n = 1; n <= kMaxArchiveNumber; ++n) {
    std::string name = candidate_name(file_name, n);
    const auto target = folder / name;
    std::error_code ec;
    std::filesystem::create_hard_link(temporary, target, ec);
    // A taken name skips the copy and moves on to the next number. After another link error the
    // copy decides, and it too can report a taken name.
    if (ec && ec != std::errc::file_exists) {
      auto copied = copy_new(temporary, target);
      ec = copied ? std::error_code{} : copied.error();
    }
    if (!ec) {
      out = SavedArchive{std::move(name), target};
      break;
    }
    if (ec != std::errc::file_exists) {
      out = std::unexpected(ArchiveSaveError{ec});
      break;
    }
  }
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  return out;
}

std::expected<SavedArchive, ArchiveSaveError> save_support_archive(const std::filesystem::path& folder,
                                                                  std::string_view file_name, std::string_view bytes) {
  // A bare file name only: the archive never lands outside the chosen folder.
  if (file_name.empty() || file_name == "." || file_name == ".." ||
      file_name.find_first_of("/\\") != std::string_view::npos) {
    return std::unexpected(ArchiveSaveError{std::make_error_code(std::errc::invalid_argument)});
  }
  std::array<unsigned char, 8> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
    return std::unexpected(ArchiveSaveError{std::make_error_code(std::errc::resource_unavailable_try_again)});
  }
  std::string hex;
  for (const unsigned char b : random) hex += fmt::format("{:02x}", b);
  const auto temporary = folder / fmt::format(".{}.{}.part", file_name, hex);

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(ArchiveSaveError{last_error()});
  auto written = write_all(fd, bytes);
  // The descriptor is closed even after a failed write. A close error can reveal a late write
  // failure, so it fails the save, but it doesn't replace an earlier error.
  const bool closed = ::close(fd) == 0;
  if (written && !closed) written = std::unexpected(last_error());
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return std::unexpected(ArchiveSaveError{written.error()});
  }
  return save_file_under_free_name(temporary, folder, file_name);
}

}  // namespace corvalith::store
