// A recording file as the writers use it: a descriptor behind an 8 KiB write buffer,
// with seeks for the places patched at the finish, and the file system calls behind
// a small layer so that tests can make the disk fill up or vanish.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace corvalith::ziroraraz {

// The kinds of the platform's I/O errors that the recording's texts tell apart.
enum class IoKind : std::uint8_t {
  NotFound,
  PermissionDenied,
  ReadOnlyFilesystem,
  StorageFull,
  QuotaExceeded,
  NotConnected,
  BrokenPipe,
  InvalidInput,
  WriteZero,
  Other,
};

struct IoError {
  std::optional<int> code;  // the system's error number, when the system gave one
  IoKind kind = IoKind::Other;
  std::string message;  // for errors without a code
};
[[nodiscard]] IoError io_error_from_code(int code);
[[nodiscard]] IoError io_error(IoKind kind, std::string message);
// "No space left on device (os error 28)", or the message of a code-less error.
[[nodiscard]] std::string to_text(const IoError& e);

template <class T = void>
using IoResult = std::expected<T, IoError>;

// The system calls a recording file makes; tests put failing ones in.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual ssize_t write(int fd, const void* data, std::size_t size);
  virtual off_t seek(int fd, off_t offset);
  virtual off_t seek_end(int fd);
  virtual int sync(int fd);
  virtual int truncate(int fd, off_t length);
  virtual std::int64_t size(int fd);  // -1 on an error
  virtual int close(int fd);
};
[[nodiscard]] std::shared_ptr<FileCalls> system_file_calls();

class RecordingFile {
 public:
  RecordingFile() = default;
  RecordingFile(int fd, std::shared_ptr<FileCalls> calls, std::size_t buffer_size = 8192);
  RecordingFile(RecordingFile&& o) noexcept;
  RecordingFile& operator=(RecordingFile&& o) noexcept;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;
  // Flushes what is buffered and closes.
  ~RecordingFile();

  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  [[nodiscard]] IoResult<> write(std::span<const std::uint8_t> bytes);
  [[nodiscard]] IoResult<> flush();
  // Flushes, then moves the write position.
  [[nodiscard]] IoResult<> seek(std::uint64_t position);
  [[nodiscard]] IoResult<> seek_to_end();
  // The position the next byte goes to, buffered bytes counted.
  [[nodiscard]] std::uint64_t position() const { return position_ + buffer_.size(); }
  // The length on disk, or none when it cannot be read.
  [[nodiscard]] std::optional<std::uint64_t> length_on_disk() const;

  // The file cut at `length` when it is longer, synced and closed; what is still
  // buffered is dropped. Failures are ignored: this is the road of a damaged file.
  void close_at(std::uint64_t length);
  // Flushed and closed.
  void close();

 private:
  int fd_ = -1;
  std::shared_ptr<FileCalls> calls_;
  std::vector<std::uint8_t> buffer_;
  std::size_t capacity_ = 8192;
  std::uint64_t position_ = 0;  // where the buffer's first byte goes
};

// Creates (or empties) the file for writing; other processes may read it meanwhile.
[[nodiscard]] IoResult<RecordingFile> create_recording_file(const std::filesystem::path& path,
                                                            std::shared_ptr<FileCalls> calls = {});

}  // namespace corvalith::ziroraraz
