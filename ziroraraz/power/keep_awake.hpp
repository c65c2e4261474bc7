// The engine's one keep-awake request while it streams or records: the desktop's
// screensaver inhibit (org.freedesktop.ScreenSaver on the session bus), held by a
// worker thread of its own. Without a session bus it is absent, quietly.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace corvalith::ziroraraz {

struct KeepAwakeShared {
  std::mutex lock;
  std::condition_variable changed;
  bool wanted = false;
  bool stop = false;
  std::uint32_t counter = 0;
  bool held = false;  // the inhibit is in force (for status and tests)
};

class KeepAwake {
 public:
  KeepAwake() = default;
  ~KeepAwake();  // releases the request and ends the worker
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  void update(bool want);
  [[nodiscard]] bool current() const { return current_; }
  // Whether the desktop holds our inhibit now.
  [[nodiscard]] bool held() const;

 private:
  std::shared_ptr<KeepAwakeShared> shared_;
  std::thread worker_;
  bool current_ = false;
};

// The worker's body: applies each change of `wanted`, releases on stop.
void run_keep_awake(std::shared_ptr<KeepAwakeShared> shared);

}  // namespace corvalith::ziroraraz
