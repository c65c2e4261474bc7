/*
 * Carries each log record from the thread that makes it to the file and the console without making
 * that thread wait for either. PipelineSink applies the noise limit, formats the record once and
 * offers it to each output's queue, and a detached writer thread per output drains that queue.
 * Copies of a LogOutput share one queue and one drop counter, which is how the sink, the writer
 * and flush_log meet. A flush travels through the same queue as the lines, so its answer means the
 * lines before it were handled.
 */
#include "apps/desktop/start/log_files.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/cfg/env.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "base/log.hpp"
#include "base/version.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLimitTarget{"corvalith::log_limit"};

// Guards file_sender, which init_logging sets and file_log_sender reads, possibly on different
// threads.
std::mutex sender_mutex;
std::shared_ptr<LogQueue> file_sender;

// Short words carry a leading space so that the column is five wide; critical falls under ERROR
// with the rest.
std::string_view level_word(spdlog::level::level_enum l) {
  switch (l) {
    case spdlog::level::trace: return "TRACE";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::info: return " INFO";
    case spdlog::level::warn: return " WARN";
    default: return "ERROR";
  }
}

// Characters that would move a terminal's cursor or colour, written out instead.
void append_escaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case 0x1b: out += "\\x1b"; continue;
      case 0x07: out += "\\x07"; continue;
      case 0x08: out += "\\x08"; continue;
      case 0x0c: out += "\\x0c"; continue;
      case 0x7f: out += "\\x7f"; continue;
      default: break;
    }
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
    if (c == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) {
        out += fmt::format("\\u{{{:x}}}", next);
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
}

// The one pipeline of every record: the noise limit, then each output formats and
// queues it without waiting. Records are formatted on the thread that makes them.
class PipelineSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 public:
  PipelineSink(std::vector<LogOutput> outputs, std::shared_ptr<NoiseWarningLimit> limit)
      : outputs_(std::move(outputs)), limit_(std::move(limit)) {}

 protected:
  // With null_mutex the base class takes no lock, so several threads can be in here at once.
  // Anything shared that is added here needs its own lock, as the limit and the queues have.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const auto line = base::split_logged_line(std::string_view(msg.payload.data(), msg.payload.size()));
    const std::string_view target = line.target.empty() ? std::string_view(msg.logger_name.data(), msg.logger_name.size())
                                                        : line.target;
    // Asked before formatting, so a warning that is held back costs no formatting.
    if (!limit_->allow(msg.level == spdlog::level::warn, target, std::chrono::steady_clock::now())) return;
    const std::string record = format_log_record(msg.time, level_word(msg.level), target, line.text);
    for (const auto& out : outputs_) out.write(record);
  }
  // Nothing is buffered in the sink itself; waiting for the writer is done with flush_log.
  void flush_() override {}

 private:
  std::vector<LogOutput> outputs_;
  std::shared_ptr<NoiseWarningLimit> limit_;
};

void start_writer(LogOutput output, std::function<void(std::string_view)> write, std::function<void()> flush) {
  try {
    std::thread([output = std::move(output), write = std::move(write), flush = std::move(flush)] {
      pthread_setname_np(pthread_self(), "corvalith-log");
      run_log_writer(output, write, flush);
    }).detach();
  } catch (const std::system_error&) {
    // Without its writer the output's lines are dropped and counted.
  }
}

void start_limit_reporter(std::shared_ptr<NoiseWarningLimit> limit) {
  try {
    // Runs for the rest of the process and keeps the limit alive through its own shared_ptr.
    std::thread([limit = std::move(limit)] {
      pthread_setname_np(pthread_self(), "corvalith-log-limit");
      for (;;) {
        std::this_thread::sleep_for(kNoiseWarningInterval);
        report_left_out_warnings(*limit);
      }
    }).detach();
  } catch (const std::system_error&) {
    // Held-back warnings are then counted but never reported.
  }
}

}  // namespace

// Never waits for room: a full queue is reported to the caller, who decides whether to drop or
// retry. The lock is released before the notify, so the woken receiver can take it at once.
LogQueue::Put LogQueue::try_put(LogMessage m) {
  {
    const std::lock_guard lock(mutex_);
    if (closed_) return Put::Closed;
    if (items_.size() >= room_) return Put::Full;
    items_.push_back(std::move(m));
  }
  ready_.notify_one();
  return Put::Accepted;
}

bool LogQueue::take(LogMessage& out) {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return closed_ || !items_.empty(); });
  // Reached with an empty queue only after close, so what was queued before closing is still
  // handed out first.
  if (items_.empty()) return false;
  out = std::move(items_.front());
  items_.pop_front();
  return true;
}

void LogQueue::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

void run_log_writer(const LogOutput& output, const std::function<void(std::string_view)>& write,
                    const std::function<void()>& flush) {
  LogMessage m;
  while (output.queue->take(m)) {
    if (auto* line = std::get_if<std::string>(&m)) {
      write(*line);
    } else {
      flush();
      // Answered after the flush, so a waiter that wakes up knows the earlier lines have gone
      // through `write`. The promise is shared, so it still exists if the waiter has given up.
      std::get<LogFlush>(m).ack->set_value();
    }
    // Reading and clearing are one step, so a line dropped at this moment goes into this report or
    // the next but isn't lost from the count.
    if (const auto lost = output.dropped->exchange(0); lost > 0) write(dropped_lines_line(lost));
  }
}

void LogOutput::write(std::string line) const {
  if (line.empty()) return;
  // Closed counts as a loss just as Full does.
  if (queue->try_put(std::move(line)) != LogQueue::Put::Accepted) dropped->fetch_add(1, std::memory_order_relaxed);
}

CappedLogFile::CappedLogFile(std::filesystem::path path, std::filesystem::path old_path, std::uintmax_t limit)
    : path_(std::move(path)), old_path_(std::move(old_path)), limit_(limit) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  // A file already at the limit from earlier runs is moved away before the first line; a smaller
  // one is continued. Failures are ignored here, since write checks the size again.
  if (!ec && size >= limit_) {
    std::filesystem::remove(old_path_, ec);
    std::filesystem::rename(path_, old_path_, ec);
  }
  (void)open_for_append();
}

CappedLogFile::~CappedLogFile() { close(); }

void CappedLogFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool CappedLogFile::open_for_append() {
  // "e": close-on-exec, so the web view's processes never hold the log.
  file_ = std::fopen(path_.c_str(), "abe");
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  // Starts from the size on disk, because lines of earlier runs count towards the limit too.
  size_ = file_ == nullptr || ec ? 0 : size;
  return file_ != nullptr;
}

bool CappedLogFile::write(std::string_view line) {
  if (line.empty()) return true;
  // The length is compared first because the subtraction is unsigned and would wrap for a line
  // longer than the limit. With a limit of 100 and 90 bytes written, a line of 10 fits exactly (90
  // > 90 is false) and a line of 11 rolls over (90 > 89).
  const bool past_limit = line.size() > limit_ || size_ > limit_ - line.size();
  // An empty file isn't rolled over, as that would replace the older file with one that holds
  // nothing.
  if (size_ > 0 && past_limit) {
    close();
    std::error_code ec;
    std::filesystem::remove(old_path_, ec);
    std::filesystem::rename(path_, old_path_, ec);
    // Emptied rather than appended to: when the move failed, the old lines go
    // instead of the limit.
    file_ = std::fopen(path_.c_str(), "wbe");
    size_ = 0;
    if (file_ == nullptr && !open_for_append()) return false;
  } else if (file_ == nullptr && !open_for_append()) {
    return false;
  }
  const std::size_t written = std::fwrite(line.data(), 1, line.size(), file_);
  // A short write still counts, since those bytes take up room in the file.
  size_ += written;
  return written == line.size();
}

void CappedLogFile::flush() {
  if (file_ != nullptr) std::fflush(file_);
}

std::string format_log_record(std::chrono::system_clock::time_point when, std::string_view level_word,
                              std::string_view target, std::string_view text) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
  // Division rounds towards zero, so times before 1970 need one second less. For -1 microsecond
  // the quotient 0 becomes -1 and the fraction 999999, which gives 23:59:59.999999 on the last day
  // of 1969.
  const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000 - (micros % 1'000'000 < 0 ? 1 : 0));
  const auto fraction = ((micros % 1'000'000) + 1'000'000) % 1'000'000;
  std::string out;
  try {
    out = fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:06}Z", fmt::gmtime(seconds), fraction);
  } catch (...) {
    // A time that can't be formatted costs only the timestamp; the record is still written.
    out = "<unknown time>";
  }
  out += ' ';
  out += level_word;
  out += ' ';
  if (!target.empty()) {
    out += target;
    out += ": ";
  }
  append_escaped(out, text);
  out += '\n';
  return out;
}

std::string dropped_lines_line(std::uint64_t n) {
  return std::to_string(n) + " log lines were dropped (the log couldn't keep up)\n";
}

bool NoiseWarningLimit::allow(bool is_warning, std::string_view target, std::chrono::steady_clock::time_point now) {
  // Everything but a warning from the noise removal passes here without touching the lock.
  if (!is_warning || !target.starts_with(kNoiseRemovalTarget)) return true;
  const std::lock_guard lock(mutex_);
  // A clock that went back counts as no time passed.
  if (!last_kept_ || (now > *last_kept_ && now - *last_kept_ >= interval_)) {
    // Only a kept warning restarts the interval. With one kept at 0 s, those at 30 s and 59 s are
    // counted and the one at 60 s passes, however many came between.
    last_kept_ = now;
    return true;
  }
  left_out_.fetch_add(1);
  return false;
}

// Taking the count clears it, so each held-back warning is reported once. The report is an info
// record under another target, so the limit doesn't hold it back.
void report_left_out_warnings(NoiseWarningLimit& limit) {
  if (const auto n = limit.take_left_out(); n > 0) {
    base::log_info(kLimitTarget, "the noise removal reported possible clipping (one warning a minute is kept) left_out={}", n);
  }
}

// Builds the outputs first, then the sink that holds copies of them, and logs only once the logger
// is installed. A folder or file that can't be opened leaves `file` empty, and the console carries
// on alone.
LogOutputs init_logging(const std::filesystem::path& data_dir, bool console) {
  LogOutputs out;
  std::vector<LogOutput> outputs;
  const auto folder = data_dir / "logs";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec) {
    auto file = std::make_shared<CappedLogFile>(folder / "corvalith.log", folder / "corvalith.1.log", kLogFileLimit);
    if (file->is_open()) {
      out.file = LogOutput{};
      // Each line reaches the file at once, so a hard end loses only what is still queued.
      start_writer(
          *out.file,
          [file](std::string_view line) {
            // The lambdas own the file through a shared_ptr, so it stays open as long as its
            // writer thread runs.
            if (file->write(line)) file->flush();
          },
          [file] { file->flush(); });
      outputs.push_back(*out.file);
    }
  }
  if (console) {
    out.console = LogOutput{};
    start_writer(
        *out.console,
        [](std::string_view line) {
          std::fwrite(line.data(), 1, line.size(), stdout);
          std::fflush(stdout);
        },
        [] { std::fflush(stdout); });
    outputs.push_back(*out.console);
  }
  auto limit = std::make_shared<NoiseWarningLimit>();
  auto sink = std::make_shared<PipelineSink>(std::move(outputs), limit);
  auto logger = std::make_shared<spdlog::logger>("corvalith", std::move(sink));
  // The default has to come before load_env_levels, or it would overwrite the level from
  // SPDLOG_LEVEL. That call in turn needs the logger installed, since it changes registered
  // loggers.
  logger->set_level(spdlog::level::info);
  spdlog::set_default_logger(logger);
  spdlog::cfg::load_env_levels();
  if (out.file) {
    const std::lock_guard lock(sender_mutex);
    // The first file queue stays: a second call sets up new outputs but doesn't change what
    // file_log_sender returns.
    if (!file_sender) file_sender = out.file->queue;
  }
  start_limit_reporter(std::move(limit));
  base::log_info("Corvalith starting version=\"{}\" pid={}", base::version(), ::getpid());
  return out;
}

std::shared_ptr<LogQueue> file_log_sender() {
  const std::lock_guard lock(sender_mutex);
  return file_sender;
}

void flush_log(const std::shared_ptr<LogQueue>& queue, std::chrono::milliseconds limit) {
  if (!queue) return;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Shared with the queued message, because this function may return at its deadline while the
  // writer has yet to answer.
  auto ack = std::make_shared<std::promise<void>>();
  auto done = ack->get_future();
  for (;;) {
    const auto put = queue->try_put(LogFlush{ack});
    if (put == LogQueue::Put::Closed) return;
    if (put == LogQueue::Put::Accepted) break;
    // Checked after the attempt, so even a limit of zero tries once to queue the flush.
    if (std::chrono::steady_clock::now() >= deadline) return;
    // The queue has no way to wait for room, so a full one is tried again every 5 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The same deadline covers waiting for room and waiting for the writer, so the two together stay
  // within `limit`.
  done.wait_until(deadline);
}

}  // namespace corvalith::desktop
