// Tests only: a destination's supervisor on the test's runtime, with its stop
// flag and its status, which the test waits on; and the two-second clip the
// supervisors' tests stream.
#pragma once

#include <chrono>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/runtime.hpp"
#include "golive/status_updates.hpp"
#include "golive/testing/flv_file.hpp"

namespace corvalith::golive::testing {

inline const std::vector<FileTag>& supervisor_clip() {
  static const auto tags = read_flv_tags(make_test_clip({.seconds = 2}));
  return tags;
}

// The clip's video frames, its sequence header left out.
inline long supervisor_clip_video_frames() {
  long n = 0;
  for (const auto& t : supervisor_clip()) n += t.type == 9 && t.body.size() > 1 && t.body[1] == 1 ? 1 : 0;
  return n;
}

template <typename State>
bool is(const DestinationStatus& s) {
  return std::holds_alternative<State>(s.state);
}

class SupervisedTask {
 public:
  // `supervisor(status writer, stop flag)` is the supervisor's task.
  template <class Supervisor>
  SupervisedTask(async::Runtime& runtime, const char* name, Supervisor supervisor) {
    auto [status_tx, status_rx] = new_destination_status();
    status_ = status_rx;
    auto [stop_tx, stop_rx] = async::watch(false);
    stop_ = std::move(stop_tx);
    task_ = async::spawn_abortable(runtime.executor(), name, supervisor(std::move(status_tx), std::move(stop_rx)));
  }
  ~SupervisedTask() {
    stop();
    task_.wait_until_finished(std::chrono::seconds(5));
  }
  SupervisedTask(const SupervisedTask&) = delete;
  SupervisedTask& operator=(const SupervisedTask&) = delete;

  // Polls the status until `ok` holds; the last status seen either way.
  template <typename Ok>
  std::pair<bool, DestinationStatus> wait(Ok ok, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    DestinationStatus s = status_.get();
    while (!ok(s) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      s = status_.get();
    }
    return {ok(s), s};
  }
  template <typename State>
  bool wait_for(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return wait([](const DestinationStatus& s) { return is<State>(s); }, limit).first;
  }

  void stop() { stop_.send(true); }
  bool ended(std::chrono::milliseconds limit) const { return task_.wait_until_finished(limit); }
  DestinationStatus status() { return status_.get(); }

 private:
  StatusReader status_;
  async::WatchSender<bool> stop_;
  async::AbortHandle task_;
};

}  // namespace corvalith::golive::testing
