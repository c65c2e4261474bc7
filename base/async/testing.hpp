// Helpers for the tests of the asynchronous primitives: a context driven by hand and a
// capture of the log lines. Tests only.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "base/async/task.hpp"

namespace corvalith::async::testing {

// A single-threaded context that runs only when the test says so.
class ManualContext {
 public:
  Executor executor() { return context_.get_executor(); }

  // Runs what is ready until nothing is: every task is then parked, waiting or done.
  void settle() {
    context_.restart();
    context_.poll();
  }

  // Runs, waiting for timers when nothing else is ready, until `done()` holds.
  template <typename Done>
  void run_until(Done done) {
    context_.restart();
    while (!done() && context_.run_one() > 0) {
    }
    settle();
  }

  // Starts `task`; the returned slot holds its answer once it has ended.
  template <typename T>
  std::shared_ptr<std::optional<T>> start(Task<T> task) {
    auto slot = std::make_shared<std::optional<T>>();
    asio::co_spawn(asio::make_strand(context_), store(std::move(task), slot), asio::detached);
    return slot;
  }

  std::shared_ptr<bool> start(Task<void> task) {
    auto done = std::make_shared<bool>(false);
    asio::co_spawn(asio::make_strand(context_), mark(std::move(task), done), asio::detached);
    return done;
  }

 private:
  template <typename T>
  static Task<void> store(Task<T> task, std::shared_ptr<std::optional<T>> slot) {
    slot->emplace(co_await std::move(task));
  }
  static Task<void> mark(Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
  }

  asio::io_context context_;
};

// Collects the lines written through the default logger while it lives.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()), previous_(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("capture", sink_);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(previous_); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(sink_->lines_mutex);
    return sink_->lines;
  }

  bool contains(std::string_view part) const {
    for (const auto& line : lines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  struct Sink final : spdlog::sinks::base_sink<std::mutex> {
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(lines_mutex);
      lines.emplace_back(std::string(spdlog::level::to_string_view(msg.level).data()) + " " +
                         std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
    mutable std::mutex lines_mutex;
    std::vector<std::string> lines;
  };

  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace corvalith::async::testing
