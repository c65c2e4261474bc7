// Collects the lines written under one log target while a test runs, as
// "level message" texts ("warning couldn't remove file ..."). Tests only.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace corvalith::store::testing {

// Stands in for the program's logger while it lives; lines of other targets
// are dropped.
class LogCapture {
 public:
  explicit LogCapture(std::string_view target)
      : sink_(std::make_shared<Sink>("[" + std::string(target) + "] ")),
        logger_(std::make_shared<spdlog::logger>("capture", sink_)),
        previous_(spdlog::default_logger()) {
    logger_->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger_);
  }
  ~LogCapture() { spdlog::set_default_logger(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(sink_->lines_mutex);
    return sink_->lines;
  }

  // How many lines hold `part`.
  std::size_t count(std::string_view part) const {
    const auto all = lines();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }

 private:
  struct Sink final : spdlog::sinks::base_sink<std::mutex> {
    explicit Sink(std::string p) : prefix(std::move(p)) {}
    void sink_it_(const spdlog::details::log_msg& msg) override {
      const std::string_view payload(msg.payload.data(), msg.payload.size());
      if (!payload.starts_with(prefix)) return;
      std::lock_guard lock(lines_mutex);
      lines.emplace_back(std::string(spdlog::level::to_string_view(msg.level).data()) + " " +
                         std::string(payload.substr(prefix.size())));
    }
    void flush_() override {}
    const std::string prefix;
    mutable std::mutex lines_mutex;
    std::vector<std::string> lines;
  };

  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> logger_;  // kept alive until the previous logger is back
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace corvalith::store::testing
