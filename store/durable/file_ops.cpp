/*
 * Carries out the file operations with direct POSIX calls and reports failures as error codes
 * instead of throwing. Each operation is tried once, apart from reads and writes interrupted by a
 * signal, so waiting and retrying are left to the caller. Flushing a file and flushing its folder
 * are separate steps, and a lasting replacement needs both.
 */
#include "store/durable/file_ops.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace corvalith::store {

namespace {

// Has to be called right after the failing call, as later calls may change errno.
std::error_code last_errno() { return {errno, std::system_category()}; }

}  // namespace

// An existing target is replaced in one step, which atomic writes rely on.
std::error_code FileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_errno();
  return {};
}

std::error_code FileOps::remove(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return last_errno();
  return {};
}

std::error_code FileOps::read(const std::filesystem::path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_errno();
  out.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which could overwrite errno.
      auto ec = last_errno();
      ::close(fd);
      return ec;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return {};
}

std::error_code FileOps::write_synced(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return last_errno();
  std::size_t done = 0;
  // A write may take only part of the data. If 60 of 100 bytes are taken, the next round sends the
  // remaining 40 from offset 60.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto ec = last_errno();
      ::close(fd);
      return ec;
    }
    done += static_cast<std::size_t>(n);
  }
  // Success is reported only once the data has been flushed, so a caller may then rename the file
  // into place.
  if (::fsync(fd) != 0) {
    auto ec = last_errno();
    ::close(fd);
    return ec;
  }
  // Some file systems report a write error only at close, so this result counts too.
  if (::close(fd) != 0) return last_errno();
  return {};
}

std::error_code FileOps::create_folders(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return ec;
}

std::error_code FileOps::sync_folder(const std::filesystem::path& path) {
  // The parent of a bare file name is empty, which here means the current folder.
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_errno();
  std::error_code ec;
  if (::fsync(fd) != 0) ec = last_errno();
  ::close(fd);
  return ec;
}

void FileOps::sleep_ms(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

FileOps& system_file_ops() {
  static FileOps ops;
  return ops;
}

}  // namespace corvalith::store
