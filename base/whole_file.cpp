/*
 * Reads in chunks of up to 64 KiB until read returns 0, without asking for the file's size first.
 */
#include "base/whole_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvalith::base {

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  std::string out;
  constexpr std::size_t kChunk = 1 << 16;
  // Kept until the descriptor is closed, so that the failure path closes it too.
  std::error_code failed;
  while (out.size() <= limit) {
    // One byte past the limit tells a file that is too big; `room + 1` can't overflow below kChunk.
    const std::uint64_t room = limit - out.size();
    // With a limit of 100,000, a full first chunk leaves room for 34,464, so the next read asks
    // for 34,465.
    const auto want = static_cast<std::size_t>(room >= kChunk ? kChunk : room + 1);
    const auto at = out.size();
    out.resize(at + want);
    const ssize_t n = ::read(fd, out.data() + at, want);
    // Drops the part that read didn't fill; after an error nothing is added.
    out.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = std::error_code(errno, std::system_category());
    if (n <= 0) break;
  }
  ::close(fd);
  if (failed) return std::unexpected(failed);
  if (out.size() > limit) return std::unexpected(std::make_error_code(std::errc::file_too_large));
  return out;
}

}  // namespace corvalith::base
