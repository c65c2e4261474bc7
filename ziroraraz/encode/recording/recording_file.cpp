/*
 * Writes a recording through a buffer over a raw descriptor and turns system failures into IoError
 * values. Small writes gather in buffer_ and reach the disk when the next piece wouldn't fit, on a
 * seek or at the close; position_ follows the bytes the system has accepted. A file ends in one of
 * two ways: close writes out the buffer, while close_at throws it away and cuts the file. Both set
 * fd_ to -1, so the destructor that runs afterwards does nothing.
 */
#include "ziroraraz/encode/recording/recording_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalith::ziroraraz {
namespace {

// Codes without a case here become Other but stay in IoError::code, so describe_write_error can
// still tell them apart.
IoKind kind_of_code(int code) {
  switch (code) {
    case ENOENT:
      return IoKind::NotFound;
    case EACCES:
    case EPERM:
      return IoKind::PermissionDenied;
    case EROFS:
      return IoKind::ReadOnlyFilesystem;
    case ENOSPC:
      return IoKind::StorageFull;
    case EDQUOT:
      return IoKind::QuotaExceeded;
    case ENOTCONN:
      return IoKind::NotConnected;
    case EPIPE:
      return IoKind::BrokenPipe;
    case EINVAL:
      return IoKind::InvalidInput;
    default:
      return IoKind::Other;
  }
}

IoError last_error() { return io_error_from_code(errno); }

}  // namespace

IoError io_error_from_code(int code) { return IoError{code, kind_of_code(code), {}}; }
IoError io_error(IoKind kind, std::string message) { return IoError{std::nullopt, kind, std::move(message)}; }

std::string to_text(const IoError& e) {
  if (e.code) return std::string(std::strerror(*e.code)) + " (os error " + std::to_string(*e.code) + ")";
  return e.message;
}

ssize_t FileCalls::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
off_t FileCalls::seek(int fd, off_t offset) { return ::lseek(fd, offset, SEEK_SET); }
off_t FileCalls::seek_end(int fd) { return ::lseek(fd, 0, SEEK_END); }
int FileCalls::sync(int fd) { return ::fsync(fd); }
int FileCalls::truncate(int fd, off_t length) { return ::ftruncate(fd, length); }
std::int64_t FileCalls::size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}
int FileCalls::close(int fd) { return ::close(fd); }

std::shared_ptr<FileCalls> system_file_calls() {
  // Created once at the first call and shared by the files that bring no calls of their own; the
  // object holds no state.
  static auto calls = std::make_shared<FileCalls>();
  return calls;
}

RecordingFile::RecordingFile(int fd, std::shared_ptr<FileCalls> calls, std::size_t buffer_size)
    : fd_(fd), calls_(std::move(calls)), capacity_(buffer_size) {
  buffer_.reserve(capacity_);
}

RecordingFile::RecordingFile(RecordingFile&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      calls_(std::move(o.calls_)),
      buffer_(std::move(o.buffer_)),
      capacity_(o.capacity_),
      position_(o.position_) {}

RecordingFile& RecordingFile::operator=(RecordingFile&& o) noexcept {
  if (this != &o) {
    // The file held until now is flushed and closed first, or its descriptor would leak.
    close();
    fd_ = std::exchange(o.fd_, -1);
    calls_ = std::move(o.calls_);
    buffer_ = std::move(o.buffer_);
    capacity_ = o.capacity_;
    position_ = o.position_;
  }
  return *this;
}

RecordingFile::~RecordingFile() { close(); }

IoResult<> RecordingFile::write(std::span<const std::uint8_t> bytes) {
  // With a capacity of 8192 and 8000 bytes waiting, a piece of 300 makes 8300, so the 8000 go out
  // first and the 300 are buffered. A piece of 8192 or more finds the buffer empty after this
  // step, so writing it directly keeps the bytes in order.
  if (buffer_.size() + bytes.size() > capacity_) {
    if (auto ok = flush(); !ok) return ok;
  }
  if (bytes.size() >= capacity_) {
    // Large pieces (a fragment's media) go straight to the file.
    std::size_t done = 0;
    while (done < bytes.size()) {
      const auto n = calls_->write(fd_, bytes.data() + done, bytes.size() - done);
      // A signal interrupted the call before it wrote anything, so the same bytes are tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(last_error());
      if (n == 0) return std::unexpected(io_error(IoKind::WriteZero, "failed to write whole buffer"));
      done += static_cast<std::size_t>(n);
      position_ += static_cast<std::uint64_t>(n);
    }
    return {};
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return {};
}

IoResult<> RecordingFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const auto n = calls_->write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Only the bytes already written are removed. The rest stay for a later flush, nothing is
      // written twice, and position() still gives the right answer.
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(done));
      if (n == 0) return std::unexpected(io_error(IoKind::WriteZero, "failed to write whole buffer"));
      return std::unexpected(last_error());
    }
    done += static_cast<std::size_t>(n);
    position_ += static_cast<std::uint64_t>(n);
  }
  buffer_.clear();
  return {};
}

IoResult<> RecordingFile::seek(std::uint64_t pos) {
  // Buffered bytes belong at the old position and must be written before the descriptor moves.
  if (auto ok = flush(); !ok) return ok;
  if (calls_->seek(fd_, static_cast<off_t>(pos)) < 0) return std::unexpected(last_error());
  position_ = pos;
  return {};
}

IoResult<> RecordingFile::seek_to_end() {
  if (auto ok = flush(); !ok) return ok;
  const auto at = calls_->seek_end(fd_);
  if (at < 0) return std::unexpected(last_error());
  position_ = static_cast<std::uint64_t>(at);
  return {};
}

std::optional<std::uint64_t> RecordingFile::length_on_disk() const {
  if (fd_ < 0) return std::nullopt;
  const auto n = calls_->size(fd_);
  if (n < 0) return std::nullopt;
  return static_cast<std::uint64_t>(n);
}

void RecordingFile::close_at(std::uint64_t length) {
  if (fd_ < 0) return;
  buffer_.clear();
  // Only a longer file is cut, since ftruncate would fill a shorter one up to the length with
  // zeros.
  if (const auto size = length_on_disk(); size && length < *size) {
    (void)calls_->truncate(fd_, static_cast<off_t>(length));
  }
  (void)calls_->sync(fd_);
  (void)calls_->close(fd_);
  fd_ = -1;
}

void RecordingFile::close() {
  if (fd_ < 0) return;
  (void)flush();
  buffer_.clear();
  (void)calls_->close(fd_);
  fd_ = -1;
}

IoResult<RecordingFile> create_recording_file(const std::filesystem::path& path, std::shared_ptr<FileCalls> calls) {
  // O_CLOEXEC keeps the descriptor out of programs this process starts. The mode lets the owner
  // write and others read, less what the umask takes away.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(last_error());
  return RecordingFile(fd, calls ? std::move(calls) : system_file_calls());
}

}  // namespace corvalith::ziroraraz
