// Tests only: a clock that moves when the test says so. Both of its readings
// are one timeline; sleepers wake when `advance` or `set` reaches their time.
//
//   auto clock = std::make_shared<ManualClock>(1'000'000);
//   clock->wait_for_sleepers(1);   // the task under test is waiting now
//   clock->advance(600);
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "base/async/watch.hpp"
#include "engine/clock.hpp"

namespace corvalith::engine::testing {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t start_ms = 1'700'000'000'000) {
    auto [tx, rx] = async::watch<std::int64_t>(start_ms);
    time_ = std::move(tx);
  }

  [[nodiscard]] std::int64_t now_unix_ms() const override { return time_.get(); }
  [[nodiscard]] std::int64_t steady_ms() const override { return time_.get(); }

  [[nodiscard]] async::Task<void> sleep_until_unix_ms(std::int64_t at) override { return sleep_until(at); }
  [[nodiscard]] async::Task<void> sleep_until_steady_ms(std::int64_t at) override { return sleep_until(at); }

  void set(std::int64_t ms) { time_.send(ms); }
  void advance(std::int64_t ms) { time_.send(time_.get() + ms); }

  // How many tasks are waiting on this clock now.
  [[nodiscard]] std::size_t sleepers() const { return sleepers_.load(); }
  // Blocks the test thread (never a worker) until at least `n` tasks wait, or
  // for at most `limit` of real time; true when they do.
  bool wait_for_sleepers(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (sleepers() < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  struct Counted {
    std::atomic<std::size_t>& n;
    explicit Counted(std::atomic<std::size_t>& c) : n(c) { ++n; }
    ~Counted() { --n; }
  };

  async::Task<void> sleep_until(std::int64_t at) {
    auto rx = time_.subscribe();
    Counted counted(sleepers_);
    while (rx.get() < at) {
      auto change = rx.changed();
      if (!co_await std::move(change)) co_return;
    }
  }

  async::WatchSender<std::int64_t> time_;
  std::atomic<std::size_t> sleepers_{0};
};

}  // namespace corvalith::engine::testing
