// Tests and benchmarks only: a headless window loop on a thread of its own, standing
// in for the window's thread; it ends with the object.
#pragma once

#include <thread>

#include "base/async/window_loop.hpp"

namespace corvalith::base::testing {

struct WindowThread {
  async::HeadlessWindowLoop loop;
  std::jthread thread{[this] { loop.run(); }};

  ~WindowThread() {
    loop.quit();
    thread.join();
  }
};

}  // namespace corvalith::base::testing
