#include "base/log.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

namespace corvalith::base {
namespace {

// A detached thread that still logs while the program ends (a save left
// retrying) must not touch the logger's registry once static destruction has
// freed it; the address checker sees that use as a fault.
TEST(Log, AThreadLoggingWhileTheProgramEndsDoesNotCrashIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("end", std::make_shared<spdlog::sinks::null_sink_mt>()));
        auto started = std::make_shared<std::atomic<bool>>(false);
        std::thread([started] {
          for (unsigned i = 0;; ++i) {
            log_warn("couldn't save yet attempt={}", i);
            started->store(true);
          }
        }).detach();
        while (!started->load()) std::this_thread::yield();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace corvalith::base
