/*
 * Checks the reach test from its arithmetic up to whole connections. The first tests call the
 * latency and report helpers directly; the Reach fixture then runs the coroutines to their end on
 * a small runtime, against a real ingest server, bare TCP sockets and libsrt's command line tool.
 * All servers are on the loopback address, and the reports are compared down to the user's
 * sentence.
 */
#include "golive/reach/reach.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;

// Each row is a round trip, the latency already configured and the advice expected, with the sums
// beside it.
TEST(SrtLatencyAdvice, FourRoundTripsRoundedUpAboveTheDefaultAndBelowTheConfigured) {
  struct Case {
    std::chrono::microseconds rtt;
    std::chrono::microseconds configured;
    std::optional<std::uint32_t> advice;
  };
  const Case cases[] = {
      {30ms, 120ms, std::nullopt},       // 120: no advice
      {30400us, 120ms, 130},             // 121.6 → 121 → 130
      {40ms, 200ms, std::nullopt},       // 160, but 200 configured
      {40ms, 159999us, 160},             // configured just short of it
      {3s, 120ms, 8000},                 // 12,000 clamped
      {50ms, 120ms, 200},                // a multiple of 10 stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(srt_latency_advice(c.rtt, c.configured), c.advice) << c.rtt.count() << " us";
  }
}

TEST(ReachReport, MillisecondsAndTheKeysEachOutcomeWrites) {
  // One nanosecond short of 2 ms, so truncating gives 1 where rounding would give 2.
  EXPECT_EQ(reach_millis(1999999ns), 1U);
  EXPECT_EQ(reach_millis(-5ms), 0U);
  // 200 years are about 6.3 × 10^12 ms, far above the 32-bit maximum, yet still fit the signed
  // 64-bit nanoseconds of the parameter.
  EXPECT_EQ(reach_millis(std::chrono::hours(24 * 365 * 200)), 4294967295U);
  EXPECT_EQ(json::to_text(ReachReport{.ok = true, .rtt_ms = 31, .message = "m", .srt_latency_ms = 130}),
            R"({"ok":true,"rtt_ms":31,"message":"m","srt_latency_ms":130})");
  EXPECT_EQ(json::to_text(ReachReport{.ok = true, .rtt_ms = 4, .message = "m"}), R"({"ok":true,"rtt_ms":4,"message":"m"})");
  // A failure has neither rtt_ms nor srt_latency_ms, so both keys are missing.
  EXPECT_EQ(json::to_text(reach_failure(LinkError{LinkErrorKind::TimedOut, "host"})),
            R"({"ok":false,"message":"host took too long to answer."})");
}

TEST(ReachConfiguredLatency, TheFirstPlainNumberElseTheDefault) {
  const auto latency = [](std::string query) {
    return reach_configured_latency(*parse_direct_target("srt://10.0.0.1:9000?" + query));
  };
  EXPECT_EQ(latency("latency=200000"), 200ms);
  // %2B is an encoded plus sign, which the number parser accepts, and 5,000,000 us are 5 s.
  EXPECT_EQ(latency("latency=%2B5000000"), 5s) << "taken as written, not clamped";
  EXPECT_EQ(latency("latency=abc"), 120ms);
  EXPECT_EQ(latency("latency=-3"), 120ms);
  // The first option is empty and so not a number. That gives the default, and the valid second
  // one isn't consulted.
  EXPECT_EQ(latency("latency=&latency=500000"), 120ms) << "only the first is read";
  EXPECT_EQ(latency("mode=caller"), 120ms);
}

class Reach : public ::testing::Test {
 protected:
  ReachReport run(async::Task<ReachReport> task) {
    auto got = async::block_on(runtime_.executor(), std::move(task));
    // If the task didn't finish, the test is marked failed and gets an empty report, whose ok is
    // false.
    EXPECT_TRUE(got);
    return got ? *got : ReachReport{};
  }
  async::Runtime runtime_{{.workers = 2}};
};

// A TCP socket on 127.0.0.1 that listens; `answer` is written to each connection it accepts.
class RawServer {
 public:
  // With no answer given, nobody ever accepts. The kernel still completes the TCP connection from
  // the backlog, so a client connects and then hears nothing.
  explicit RawServer(std::optional<std::string> answer) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    // The socket was bound to port 0, so the kernel chose the port, and getsockname is what
    // reveals it.
    port = ntohs(a.sin_port);
    if (answer) {
      // The thread serves a single connection: it writes the text, closes and ends.
      thread_ = std::thread([this, text = *answer] {
        const int c = ::accept(fd_, nullptr, nullptr);
        // Reached when the destructor shuts the socket down before any client came.
        if (c < 0) return;
        (void)!::write(c, text.data(), text.size());
        ::close(c);
      });
    }
  }
  ~RawServer() {
    ::shutdown(fd_, SHUT_RDWR);
    // The shutdown before this wakes a thread still blocked in accept; without it the join could
    // hang. The descriptor is closed only after the join, so the thread never uses a closed or
    // reused number.
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  std::uint16_t port = 0;

 private:
  int fd_ = -1;
  std::thread thread_;
};

TEST_F(Reach, RtmpPassesAtTheHandshakeWhateverTheKeyAndNamesWhatWentWrong) {
  auto bound = bind_ingest_server(runtime_.executor(), 0, "right-key", new_media_hub());
  ASSERT_TRUE(bound);
  const std::string url = ingest_rtmp_url(bound->listener);
  // The accept loop runs in the background until true is sent on this channel.
  auto [stop_tx, stop_rx] = async::watch(false);
  async::spawn(runtime_.executor(), "ingest under test", ingest_accept_loop(std::move(*bound), std::move(stop_rx)));
  // The server expects another key, yet the test passes because the key never leaves. The spaces
  // show that the address is trimmed.
  const auto good = run(test_reach("  " + url + " ", "wrong-key"));
  EXPECT_TRUE(good.ok) << good.message;
  EXPECT_TRUE(good.rtt_ms);
  EXPECT_EQ(good.message, "127.0.0.1 reachable. The key is checked when you go live.");
  stop_tx.send(true);

  const RawServer silent(std::nullopt);
  // Calls reach_rtmp directly for its limit parameter; through test_reach the case would last the
  // full default of 10 s.
  const auto slow = run(reach_rtmp("rtmp://127.0.0.1:" + std::to_string(silent.port) + "/live", 300ms));
  EXPECT_EQ(slow, reach_failure(std::string("127.0.0.1 took too long to answer.")));

  const RawServer http(std::string("HTTP/1.1 400 Bad Request\r\n\r\n"));
  // The text isn't a valid RTMP handshake, so this is an answer of the wrong kind and not a
  // time-out. The host appears in lower case in the sentence.
  const auto foreign = run(test_reach("rtmp://LocalHost:" + std::to_string(http.port) + "/live", ""));
  EXPECT_EQ(foreign, reach_failure(std::string("localhost answered, but the other side doesn't speak RTMP.")));

  // A misspelt scheme is no direct kind, so it ends at the RTMP parser's refusal.
  EXPECT_EQ(run(test_reach("srtl://example.com:9000", "")),
            reach_failure(std::string("The server address must start with rtmp:// or rtmps://.")));
}

TEST_F(Reach, SrtConnectsAsCallerAndAListenerIsNotTried) {
  const auto port = testing::free_port(true);
  const testing::TempFolder temp("reach-srt");
  testing::Peer listener({"srt-live-transmit", "-q", "srt://:" + std::to_string(port) + "?mode=listener", "file://con"},
                         temp / "srt.log");
  // SRT runs over UDP, so there is no TCP listener to poll for; a fixed pause gives the tool time
  // to start.
  std::this_thread::sleep_for(300ms);
  const auto caller = run(test_reach(" SRT://127.0.0.1:" + std::to_string(port) + " ", "stream-id"));
  EXPECT_TRUE(caller.ok) << caller.message;
  ASSERT_TRUE(caller.rtt_ms);
  EXPECT_EQ(caller.message, "SRT server reachable (" + std::to_string(*caller.rtt_ms) + " ms).");
  // Four loopback round trips stay below the 120 ms from which advice starts.
  EXPECT_FALSE(caller.srt_latency_ms) << "a loopback round trip needs no more latency";

  // A live SRT listener is on this port, but the mode in the address means this side would listen,
  // so no connection is made.
  EXPECT_EQ(run(test_reach("srt://127.0.0.1:" + std::to_string(port) + "?mode=listener", "")),
            reach_failure(std::string(
                "This waits on port " + std::to_string(port) +
                " for your receiver to connect, so there's nothing to try from here.")));
  // A host name is refused for a listener before the sentence about waiting on a port is reached.
  const auto named = run(test_reach("srt://example.com:9000?mode=listener", ""));
  EXPECT_EQ(named, reach_failure(std::string("An SRT listener's host is an IP address here.")));
}

}  // namespace
}  // namespace corvalith::golive
