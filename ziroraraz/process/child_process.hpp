// Child processes with their standard streams on pipes or on the null device (and
// optionally one more output pipe): the
// FFmpeg encoders, the encoder probe and every other FFmpeg run of the engine. A
// pipe's parent end is handed out once and belongs to whoever takes it; the process
// itself is killed and reaped when its owner lets go of it without having waited.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace corvalith::ziroraraz {

// A file descriptor closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

// Reads up to the buffer's size; 0 at the end of the stream, -1 on an error (EINTR is
// retried).
[[nodiscard]] long read_some(int fd, std::span<std::uint8_t> buffer);
// Reads exactly the buffer's size; false on an error or an early end.
[[nodiscard]] bool read_exact(int fd, std::span<std::uint8_t> buffer);
// Writes the whole buffer (short writes continue, EINTR is retried); false on an
// error or a write of nothing.
[[nodiscard]] bool write_all(int fd, std::span<const std::uint8_t> buffer);

enum class ChildStream : std::uint8_t { Pipe, Null };

struct ChildSpec {
  std::filesystem::path program;
  std::vector<std::string> args;  // without the program itself
  ChildStream in = ChildStream::Null;
  ChildStream out = ChildStream::Null;
  ChildStream err = ChildStream::Null;
  std::optional<std::filesystem::path> cwd;  // none: the program's own
  // A second output pipe on the child's descriptor 3 (FFmpeg's "pipe:3"), so a second
  // stream needs no socket or file another process could reach.
  bool extra_out = false;
};

class ChildProcess {
 public:
  // No process: every query answers as for one still to be started.
  ChildProcess() = default;
  // The process, or the system's text of why it could not be started.
  [[nodiscard]] static std::expected<ChildProcess, std::string> start(const ChildSpec& spec);

  ChildProcess(ChildProcess&& o) noexcept;
  ChildProcess& operator=(ChildProcess&& o) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A process not waited for yet is killed and reaped.
  ~ChildProcess();

  [[nodiscard]] pid_t pid() const { return pid_; }
  // The parent's end of a piped stream; empty when it was not a pipe or was taken.
  [[nodiscard]] UniqueFd take_stdin() { return std::move(in_); }
  [[nodiscard]] UniqueFd take_stdout() { return std::move(out_); }
  [[nodiscard]] UniqueFd take_stderr() { return std::move(err_); }
  [[nodiscard]] UniqueFd take_extra_out() { return std::move(extra_); }

  // The exit code once the process ended (128 + the signal when a signal ended it),
  // without waiting.
  [[nodiscard]] std::optional<int> try_wait();
  // Waits at most `limit`; nothing when it is still running then.
  [[nodiscard]] std::optional<int> wait_for(std::chrono::milliseconds limit);
  int wait();
  // SIGKILL; a process that already ended is not an error.
  void kill();
  [[nodiscard]] bool ended() const { return status_.has_value(); }

 private:
  void release();

  pid_t pid_ = -1;
  std::optional<int> status_;
  UniqueFd in_, out_, err_, extra_;
};

}  // namespace corvalith::ziroraraz
