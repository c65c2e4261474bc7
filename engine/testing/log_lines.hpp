// Tests only: collects the lines written through the default logger while it
// lives, as "level message" texts.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace corvalith::engine::testing {

// Swaps the process-wide default logger for one that writes into its own sink, and puts the
// previous one back at the end. Overlapping instances must therefore end in reverse order of their
// creation.
class LogLines {
 public:
  LogLines() : sink_(std::make_shared<Sink>()), previous_(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("engine-test", sink_);
    // A new spdlog logger starts at info, which would drop debug and trace lines.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  ~LogLines() { spdlog::set_default_logger(previous_); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  bool contains(std::string_view part) const {
    std::lock_guard lock(sink_->mutex_lines);
    for (const auto& l : sink_->lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  struct Sink final : spdlog::sinks::base_sink<std::mutex> {
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(mutex_lines);
      // The level comes first, so a warning "disk full" is kept as "warning disk full". The
      // payload is a view without a terminating null, hence the explicit size.
      lines.emplace_back(std::string(spdlog::level::to_string_view(msg.level).data()) + " " +
                         std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
    mutable std::mutex mutex_lines;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace corvalith::engine::testing
