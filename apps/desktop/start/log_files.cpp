#include "apps/desktop/start/log_files.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/cfg/env.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "base/log.hpp"
#include "base/version.hpp"

namespace corvalith::desktop {

namespace {

std::atomic<std::uint64_t> dropped{0};
std::mutex sender_mutex;
std::shared_ptr<LogQueue> file_sender;

std::string_view level_word(spdlog::level::level_enum l) {
  switch (l) {
    case spdlog::level::trace: return "TRACE";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::info: return "INFO";
    case spdlog::level::warn: return "WARN";
    default: return "ERROR";
  }
}

// Formats each record itself and hands it over without waiting.
class QueueSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit QueueSink(std::shared_ptr<LogQueue> queue) : queue_(std::move(queue)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(msg.time.time_since_epoch()).count() % 1000;
    std::string line = fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z {} {}\n", fmt::gmtime(spdlog::log_clock::to_time_t(msg.time)),
                                   ms, level_word(msg.level), std::string_view(msg.payload.data(), msg.payload.size()));
    if (queue_->try_put(std::move(line)) == LogQueue::Put::Full) dropped.fetch_add(1, std::memory_order_relaxed);
  }
  void flush_() override {}

 private:
  std::shared_ptr<LogQueue> queue_;
};

template <class Write, class Flush>
void start_writer(std::shared_ptr<LogQueue> queue, Write write, Flush flush) {
  std::thread([queue = std::move(queue), write = std::move(write), flush = std::move(flush)]() mutable {
    pthread_setname_np(pthread_self(), "corvalith-log");
    LogMessage m;
    while (queue->take(m)) {
      if (auto* line = std::get_if<std::string>(&m)) {
        write(*line);
      } else {
        flush();
        std::get<LogFlush>(m).ack->set_value();
      }
    }
  }).detach();
}

}  // namespace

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

CappedLogFile::CappedLogFile(std::filesystem::path path, std::filesystem::path old_path, std::uintmax_t limit)
    : path_(std::move(path)), old_path_(std::move(old_path)), limit_(limit) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  if (!ec && size >= limit_) {
    std::filesystem::remove(old_path_, ec);
    std::filesystem::rename(path_, old_path_, ec);
  }
  open();
}

CappedLogFile::~CappedLogFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void CappedLogFile::open() {
  // "e": close-on-exec, so the web view's processes never hold the log.
  file_ = std::fopen(path_.c_str(), "abe");
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  size_ = ec ? 0 : size;
}

void CappedLogFile::write(std::string_view line) {
  if (size_ > 0 && size_ + line.size() > limit_) {
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(old_path_, ec);
    std::filesystem::rename(path_, old_path_, ec);
    open();
  }
  if (file_ == nullptr) return;
  size_ += std::fwrite(line.data(), 1, line.size(), file_);
}

void CappedLogFile::flush() {
  if (file_ != nullptr) std::fflush(file_);
}

LogOutputs init_logging(const std::filesystem::path& data_dir, bool console) {
  LogOutputs out;
  std::vector<spdlog::sink_ptr> sinks;
  const auto folder = data_dir / "logs";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  auto file = std::make_shared<CappedLogFile>(folder / "corvalith.log", folder / "corvalith.1.log", kLogFileLimit);
  out.file = std::make_shared<LogQueue>();
  // Each line reaches the file at once, so a hard end loses only what is still queued.
  start_writer(
      out.file,
      [file](std::string_view line) {
        file->write(line);
        file->flush();
      },
      [file] { file->flush(); });
  sinks.push_back(std::make_shared<QueueSink>(out.file));
  if (console) {
    out.console = std::make_shared<LogQueue>();
    start_writer(
        out.console,
        [](std::string_view line) {
          std::fwrite(line.data(), 1, line.size(), stdout);
          std::fflush(stdout);
        },
        [] { std::fflush(stdout); });
    sinks.push_back(std::make_shared<QueueSink>(out.console));
  }
  auto logger = std::make_shared<spdlog::logger>("corvalith", sinks.begin(), sinks.end());
  logger->set_level(spdlog::level::info);
  spdlog::set_default_logger(logger);
  spdlog::cfg::load_env_levels();
  {
    const std::lock_guard lock(sender_mutex);
    file_sender = out.file;
  }
  base::log_info("Corvalith starting version={} pid={}", base::version(), ::getpid());
  return out;
}

std::shared_ptr<LogQueue> file_log_sender() {
  const std::lock_guard lock(sender_mutex);
  return file_sender;
}

void flush_log(const std::shared_ptr<LogQueue>& queue, std::chrono::milliseconds limit) {
  if (!queue) return;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto ack = std::make_shared<std::promise<void>>();
  auto done = ack->get_future();
  for (;;) {
    const auto put = queue->try_put(LogFlush{ack});
    if (put == LogQueue::Put::Closed) return;
    if (put == LogQueue::Put::Accepted) break;
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  done.wait_until(deadline);
}

std::uint64_t dropped_log_lines() { return dropped.load(std::memory_order_relaxed); }

}  // namespace corvalith::desktop
