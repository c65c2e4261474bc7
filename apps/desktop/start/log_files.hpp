// Where the program's log lines go: "logs/corvalith.log" in the data folder
// (rolled over to "corvalith.1.log" before it would pass 5 MiB, so at most two
// files exist) and standard output. Each output has a bounded queue of 8,192
// lines drained by its own "corvalith-log" thread, so no thread that logs
// ever waits for a disk or a console; a line that doesn't fit is dropped and
// counted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace corvalith::desktop {

inline constexpr std::size_t kLogQueueRoom = 8192;
inline constexpr std::uintmax_t kLogFileLimit = 5 * 1024 * 1024;
inline constexpr std::chrono::milliseconds kLogFlushLimit{2000};

struct LogFlush {
  std::shared_ptr<std::promise<void>> ack;
};
using LogMessage = std::variant<std::string, LogFlush>;

// Many senders, one receiver. Closing it lets the receiver drain what is queued
// and then stop.
class LogQueue {
 public:
  explicit LogQueue(std::size_t room = kLogQueueRoom) : room_(room) {}
  enum class Put : std::uint8_t { Accepted, Full, Closed };
  [[nodiscard]] Put try_put(LogMessage m);
  // Waits for the next message; none once closed and drained.
  [[nodiscard]] bool take(LogMessage& out);
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<LogMessage> items_;
  std::size_t room_;
  bool closed_ = false;
};

// The log file writer: appends lines, moving the file to the old path first
// whenever a line would take it past the limit.
class CappedLogFile {
 public:
  CappedLogFile(std::filesystem::path path, std::filesystem::path old_path, std::uintmax_t limit);
  ~CappedLogFile();
  CappedLogFile(const CappedLogFile&) = delete;
  CappedLogFile& operator=(const CappedLogFile&) = delete;
  void write(std::string_view line);
  void flush();

 private:
  void open();
  std::filesystem::path path_;
  std::filesystem::path old_path_;
  std::uintmax_t limit_;
  std::FILE* file_ = nullptr;
  std::uintmax_t size_ = 0;
};

struct LogOutputs {
  std::shared_ptr<LogQueue> file;  // none when the log file couldn't be opened
  std::shared_ptr<LogQueue> console;
};

// Sets up both outputs and installs them as the process's logger; the level
// comes from SPDLOG_LEVEL (info by default). Writes "Corvalith starting" with
// the version and the process id. `console` false keeps standard output quiet
// (tests).
LogOutputs init_logging(const std::filesystem::path& data_dir, bool console = true);

// The file queue init_logging set up, or none.
[[nodiscard]] std::shared_ptr<LogQueue> file_log_sender();

// Returns once the writer has written every line queued before the call, or
// after at most `limit`.
void flush_log(const std::shared_ptr<LogQueue>& queue, std::chrono::milliseconds limit = kLogFlushLimit);

// Lines dropped so far because an output's queue was full.
[[nodiscard]] std::uint64_t dropped_log_lines();

}  // namespace corvalith::desktop
