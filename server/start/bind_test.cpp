/*
 * Checks the order in which ports are tried, which errors end the search and how the waits between
 * passes grow. A scripted binder decides by port and call number whether a bind fails and records
 * what was asked for, while the fixture runs the real retry loop with a wait that only notes its
 * length. The tests then compare the recorded ports and waits with exact lists, so a change in
 * order, window size or delays shows up here.
 */
#include "server/start/bind.hpp"

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"

namespace corvalith::server {
namespace {

// A binder that fails as told per port, and binds for real otherwise.
struct ScriptedBind {
  async::Executor executor;
  // Gets the port asked for and the number of calls made before this one, from 0; an error makes
  // that bind fail, and nullopt lets it through.
  std::function<std::optional<std::error_code>(std::uint16_t port, int call)> fail;
  std::vector<std::uint16_t> tried;
  int calls = 0;

  // The returned function points back to this object, which must outlive it.
  BindPort binder() {
    return [this](Ipv4 a, std::uint16_t port) -> std::expected<TcpListener, std::error_code> {
      tried.push_back(port);
      if (auto e = fail(port, calls++)) return std::unexpected(*e);
      // Port 0 stands in for the scripted port, so a test doesn't depend on which ports are free
      // on the machine; `tried` keeps the number asked for.
      return bind_tcp(executor, a, 0);
    };
  }
};

const std::error_code kInUse = std::make_error_code(std::errc::address_in_use);
const std::error_code kDenied = std::make_error_code(std::errc::permission_denied);
const std::error_code kNoBuffers = std::make_error_code(std::errc::no_buffer_space);

class BindTest : public ::testing::Test {
 protected:
  // The waits are cleared first, so `waits_` describes the latest run alone when a test makes
  // several.
  std::expected<TcpListener, BindError> run(ScriptedBind& s, std::optional<std::uint16_t> last = std::nullopt) {
    waits_.clear();
    // Finishes at once, so a run with many rounds takes no real time.
    BindWait wait = [this](std::chrono::milliseconds d) -> async::Task<void> {
      waits_.push_back(d.count());
      co_return;
    };
    auto out = async::block_on(runtime_.executor(), bind_with_retry(s.binder(), wait, kLoopbackAddress, 47820, last));
    return std::move(*out);
  }
  async::Runtime runtime_{async::RuntimeOptions{.workers = 1, .blocking_threads = 1}};
  std::vector<long> waits_;
};

TEST_F(BindTest, PortsInUseMoveUpTheWindowThenToAnyPort) {
  ScriptedBind next{runtime_.executor(), [](std::uint16_t p, int) -> std::optional<std::error_code> {
                      if (p == 47820) return kInUse;
                      return std::nullopt;
                    }};
  ASSERT_TRUE(run(next));
  EXPECT_EQ(next.tried, (std::vector<std::uint16_t>{47820, 47821}));

  ScriptedBind full{runtime_.executor(), [](std::uint16_t p, int) -> std::optional<std::error_code> {
                      if (p != 0) return kInUse;
                      return std::nullopt;
                    }};
  ASSERT_TRUE(run(full));
  // The 20 ports of the window, 47820 to 47839, and then port 0.
  EXPECT_EQ(full.tried.size(), 21u);
  EXPECT_EQ(full.tried.back(), 0);
  EXPECT_TRUE(waits_.empty());
}

TEST_F(BindTest, ThePortBoundLastIsTriedFirstAndOnce) {
  ScriptedBind free{runtime_.executor(), [](std::uint16_t, int) -> std::optional<std::error_code> { return std::nullopt; }};
  ASSERT_TRUE(run(free, 47822));
  EXPECT_EQ(free.tried, (std::vector<std::uint16_t>{47822}));

  ScriptedBind taken{runtime_.executor(), [](std::uint16_t p, int) -> std::optional<std::error_code> {
                       if (p == 47822 || p == 47820) return kInUse;
                       return std::nullopt;
                     }};
  ASSERT_TRUE(run(taken, 47822));
  EXPECT_EQ(taken.tried, (std::vector<std::uint16_t>{47822, 47820, 47821}));

  ScriptedBind window{runtime_.executor(), [](std::uint16_t p, int) -> std::optional<std::error_code> {
                        if (p != 0) return kInUse;
                        return std::nullopt;
                      }};
  ASSERT_TRUE(run(window, 47825));
  // 47825 first, the 19 other ports of the window, then port 0.
  EXPECT_EQ(window.tried.size(), 21u) << "47825 is not tried twice";
}

TEST_F(BindTest, DeniedEverywhereFailsAtOnceWithTheWindowsLastError) {
  ScriptedBind denied{runtime_.executor(), [](std::uint16_t p, int) -> std::optional<std::error_code> {
                        // Port 0 fails with a different error, so the check below can tell which
                        // of the two is reported.
                        return p == 0 ? std::make_error_code(std::errc::address_not_available) : kDenied;
                      }};
  auto r = run(denied);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, kDenied);
  EXPECT_TRUE(waits_.empty());
}

TEST_F(BindTest, OutOfResourcesRetriesThePassFromTheFirstPort) {
  base::testing::LogCapture log("corvalith_server");
  // Call 0 finds 47820 in use, call 1 runs out of buffers on 47821 and ends the pass, and after
  // one wait call 2 gets 47820.
  ScriptedBind once{runtime_.executor(), [](std::uint16_t p, int call) -> std::optional<std::error_code> {
                      if (p == 47820 && call == 0) return kInUse;
                      if (p == 47821 && call == 1) return kNoBuffers;
                      if (call < 2) return kInUse;
                      return std::nullopt;
                    }};
  ASSERT_TRUE(run(once));
  EXPECT_EQ(once.tried, (std::vector<std::uint16_t>{47820, 47821, 47820}));
  EXPECT_EQ(waits_, (std::vector<long>{250}));
  EXPECT_EQ(log.count("the local server waits for network resources"), 1u);

  ScriptedBind never{runtime_.executor(), [](std::uint16_t, int) -> std::optional<std::error_code> {
                       return std::make_error_code(std::errc::too_many_files_open);
                     }};
  auto r = run(never);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message.starts_with("Your computer has run out of network resources (")) << r.error().message;
  // Twelve rounds have eleven waits between them: the delay doubles from 250 and stays at 2000
  // from the fourth on.
  EXPECT_EQ(waits_, (std::vector<long>{250, 500, 1000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}));
  // The warning is written just before a wait, so the twelfth round, which gives up, logs none.
  EXPECT_EQ(log.count("round=11"), 1u);
  EXPECT_EQ(log.count("round=12"), 0u);
}

}  // namespace
}  // namespace corvalith::server
