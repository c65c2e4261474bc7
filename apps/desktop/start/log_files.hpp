// Where the program's log lines go: "logs/corvalith.log" in the data folder
// (rolled over to "corvalith.1.log" before it would pass 5 MiB, so at most two
// files exist) and standard output. Each output has a bounded queue of 8,192
// lines drained by its own "corvalith-log" thread, so no thread that logs
// ever waits for a disk or a console; a line that doesn't fit is dropped,
// counted, and the count written to that output after its next line. The noise
// removal's warnings are kept to one a minute; "corvalith-log-limit" reports
// how many were held back.
//
// A record reads "2025-03-01T18:04:05.123456Z  INFO corvalith: Corvalith starting
// version="4.1.1" pid=4242", one line each (a value with line breaks spans more).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corvalith::desktop {

inline constexpr std::size_t kLogQueueRoom = 8192;
inline constexpr std::uintmax_t kLogFileLimit = 5 * 1024 * 1024;
inline constexpr std::chrono::milliseconds kLogFlushLimit{2000};
inline constexpr std::chrono::seconds kNoiseWarningInterval{60};
// The noise suppressor's records: its warnings can come with every sound block.
inline constexpr std::string_view kNoiseRemovalTarget = "ziroraraz::afx";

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

// One output's queue with the count of the lines it lost; the writer reports
// the count in the output itself.
struct LogOutput {
  std::shared_ptr<LogQueue> queue = std::make_shared<LogQueue>();
  std::shared_ptr<std::atomic<std::uint64_t>> dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
  void write(std::string line) const;
};

// The log file writer: appends lines, moving the file to the old path first
// whenever a line would take it past the limit. When the move fails the file is
// emptied instead, so it never passes the limit; a file that can't be opened is
// tried again at the next line.
class CappedLogFile {
 public:
  CappedLogFile(std::filesystem::path path, std::filesystem::path old_path, std::uintmax_t limit);
  ~CappedLogFile();
  CappedLogFile(const CappedLogFile&) = delete;
  CappedLogFile& operator=(const CappedLogFile&) = delete;
  [[nodiscard]] bool is_open() const { return file_ != nullptr; }
  // False when the line couldn't be written (it is lost).
  bool write(std::string_view line);
  void flush();

 private:
  bool open_for_append();
  void close();
  std::filesystem::path path_;
  std::filesystem::path old_path_;
  std::uintmax_t limit_;
  std::FILE* file_ = nullptr;
  std::uintmax_t size_ = 0;
};

// The body of an output's writer thread: writes each line, answers each flush,
// and after every message the count of lines lost since, until the queue closes.
void run_log_writer(const LogOutput& output, const std::function<void(std::string_view)>& write,
                    const std::function<void()>& flush);

// One record as a line of the log: the UTC time with microseconds, the level word
// five wide, the target, the text with its terminal control characters escaped.
[[nodiscard]] std::string format_log_record(std::chrono::system_clock::time_point when, std::string_view level_word,
                                            std::string_view target, std::string_view text);

// What the writer puts in its output after `n` lines were lost.
[[nodiscard]] std::string dropped_lines_line(std::uint64_t n);

// The noise removal's warnings: one a minute passes, the others are counted.
class NoiseWarningLimit {
 public:
  explicit NoiseWarningLimit(std::chrono::steady_clock::duration interval = kNoiseWarningInterval)
      : interval_(interval) {}
  // Whether a record of this level and target is kept.
  [[nodiscard]] bool allow(bool is_warning, std::string_view target, std::chrono::steady_clock::time_point now);
  // The count held back since the last call, set back to 0.
  [[nodiscard]] std::uint64_t take_left_out() { return left_out_.exchange(0); }

 private:
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_kept_;
  std::chrono::steady_clock::duration interval_;
  std::atomic<std::uint64_t> left_out_{0};
};

// Logs how many noise removal warnings were held back, when any were.
void report_left_out_warnings(NoiseWarningLimit& limit);

struct LogOutputs {
  std::optional<LogOutput> file;  // none when the log file couldn't be opened
  std::optional<LogOutput> console;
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

}  // namespace corvalith::desktop
