// Tests only: collects the lines written through the program's logger while a
// test runs, as "level [target] message" texts ("warning [corvalith::async] a
// task ended with an error ..."), or, for one target, as "level message".
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::base::testing {

// Stands in for the program's logger while it lives.
class LogCapture {
 public:
  // Every line, with its target.
  LogCapture() : LogCapture(Prefix{}, std::string()) {}
  // Only the lines of `target`, without it; lines of other targets are dropped.
  explicit LogCapture(std::string_view target) : LogCapture(Prefix{}, "[" + std::string(target) + "] ") {}
  ~LogCapture() {
    spdlog::set_default_logger(previous_);
    retire(std::move(sink_));
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(sink_->lines_mutex);
    return sink_->lines;
  }

  bool contains(std::string_view part) const { return count(part) > 0; }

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
      std::string_view payload(msg.payload.data(), msg.payload.size());
      if (!payload.starts_with(prefix)) return;
      payload.remove_prefix(prefix.size());
      std::lock_guard lock(lines_mutex);
      lines.emplace_back(std::string(spdlog::level::to_string_view(msg.level).data()) + " " + std::string(payload));
    }
    void flush_() override {}
    const std::string prefix;  // empty: every target
    mutable std::mutex lines_mutex;
    std::vector<std::string> lines;
  };

  // A logger that held the sink may still be dropped later on whichever thread
  // logs next, inside spdlog, whose reference counting the thread checker cannot
  // see; the sink is kept to the program's end so that drop never frees it.
  static void retire(std::shared_ptr<Sink> sink) {
    {
      const std::lock_guard lines_lock(sink->lines_mutex);
      sink->lines = {};
    }
    static auto* const mutex = new std::mutex();
    static auto* const retired = new std::vector<std::shared_ptr<Sink>>();
    const std::lock_guard lock(*mutex);
    retired->push_back(std::move(sink));
  }

  struct Prefix {};
  LogCapture(Prefix, std::string prefix)
      : sink_(std::make_shared<Sink>(std::move(prefix))),
        logger_(std::make_shared<spdlog::logger>("capture", sink_)),
        previous_(spdlog::default_logger()) {
    logger_->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger_);
  }

  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> logger_;  // kept alive until the previous logger is back
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace corvalith::base::testing
