// SRT to srt-live-transmit: as caller to its listener (in the clear and with a
// passphrase), and as listener for it to call; what it wrote out is read back
// with ffprobe.
#include <gtest/gtest.h>

#include <thread>

#include "base/async/runtime.hpp"
#include "golive/srt/srt_connection.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/peers.hpp"
#include "golive/ts/ts_clip_testing.hpp"
#include "golive/ts/ts_muxer.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;

// The clip as 1,316-byte TS payloads, the last short one padded.
const testing::TsClip& ts_clip() {
  // A function-local static is built on the first call and shared by the tests, so the clip is
  // made once per process.
  static const testing::TsClip c = [] {
    auto out = testing::make_ts_clip(testing::kPeerClip);
    out.rest.resize(kTsPayload, 0xFF);
    out.payloads.push_back(std::move(out.rest));
    return out;
  }();
  return c;
}

// Each test brings up a connection, sends the clip, gives up the socket, interrupts the peer and
// then probes the file. That order matters: probing earlier could read a file still being written.
class SrtPeers : public ::testing::Test {
 protected:
  // Folds two layers of failure into one: an error from running the task itself becomes a Broken
  // link error, while the connection's own error passes through unchanged.
  std::expected<DirectConnection, LinkError> connect(const std::string& address, const std::string& key = "") {
    auto target = parse_direct_target(address);
    if (!target) return std::unexpected(target.error());
    auto got = async::block_on(runtime_.executor(), connect_direct(std::nullopt, address, key, *target));
    if (!got) return std::unexpected(LinkError{LinkErrorKind::Broken, got.error().message});
    return std::move(*got);
  }
  static void send_clip(SrtSocket& socket) {
    for (const auto& p : ts_clip().payloads) {
      ASSERT_TRUE(socket.send(p));
      // Pacing keeps the send from being one burst: 1,316 bytes every 500 microseconds is at most
      // about 21 Mbit/s.
      std::this_thread::sleep_for(500us);
    }
  }
  // srt-live-transmit writing what it receives to a file.
  testing::Peer receiver(const std::string& input) {
    // The quotes keep the shell from acting on the & and ? of an address. With exec the tool
    // replaces the shell, so an interrupt reaches it directly.
    return testing::Peer({"sh", "-c", "exec srt-live-transmit -q '" + input + "' file://con > '" + out_.string() + "'"},
                         dir_ / "srt.log");
  }
  void expect_clip() {
    const auto probe = testing::ffprobe(out_);
    EXPECT_EQ(probe.codec("video"), "h264");
    EXPECT_EQ(probe.codec("audio"), "aac");
    EXPECT_EQ(probe.frames("video"), ts_clip().video);
    // The audio may differ by one frame and the duration by 0.2 s, but the video frame count must
    // match exactly.
    EXPECT_NEAR(static_cast<double>(probe.frames("audio")), static_cast<double>(ts_clip().audio), 1.0);
    EXPECT_NEAR(probe.duration(), testing::kPeerClip.seconds, 0.2);
  }

  async::Runtime runtime_{{.workers = 2}};
  testing::TempFolder dir_{"srt-peers"};
  // Declared after dir_ because its initializer reads it.
  std::filesystem::path out_ = dir_ / "got.ts";
};

TEST_F(SrtPeers, ACallerReachesSrtLiveTransmitListening) {
  ASSERT_FALSE(ts_clip().payloads.empty());
  const auto port = testing::free_port(true);
  auto peer = receiver("srt://:" + std::to_string(port) + "?mode=listener");
  // Gives the listener time to bind before the call goes out.
  std::this_thread::sleep_for(300ms);
  auto c = connect("srt://127.0.0.1:" + std::to_string(port) + "?latency=200000");
  ASSERT_TRUE(c) << format_link_error(c.error());
  send_clip(c->socket);
  std::this_thread::sleep_for(600ms);  // the receiver's latency, then its last packets
  c->socket = SrtSocket();
  peer.interrupt();
  expect_clip();
}

TEST_F(SrtPeers, APassphraseMustMatchTheListeners) {
  const auto port = testing::free_port(true);
  auto peer = receiver("srt://:" + std::to_string(port) + "?mode=listener&passphrase=correct-horse");
  std::this_thread::sleep_for(300ms);
  // The same listener must survive this refused call, since the right passphrase is tried on it
  // next.
  auto wrong = connect("srt://127.0.0.1:" + std::to_string(port) + "?passphrase=wrong-battery");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(format_link_error(wrong.error()),
            "127.0.0.1:" + std::to_string(port) + " refused the connection: check the passphrase and the stream id.");
  auto right = connect("srt://127.0.0.1:" + std::to_string(port) + "?passphrase=correct-horse");
  ASSERT_TRUE(right) << format_link_error(right.error());
  send_clip(right->socket);
  std::this_thread::sleep_for(500ms);
  right->socket = SrtSocket();
  peer.interrupt();
  expect_clip();
}

TEST_F(SrtPeers, AListenerTakesSrtLiveTransmitsCall) {
  const auto port = testing::free_port(true);
  const std::string address = "srt://127.0.0.1:" + std::to_string(port) + "?mode=listener";
  auto target = parse_direct_target(address);
  ASSERT_TRUE(target);
  // Filled in on the caller thread but kept out here, so the process outlives that thread.
  std::optional<testing::Peer> peer;
  // The call comes from another thread because block_on below holds this one until somebody
  // connects.
  std::thread caller([&] {
    std::this_thread::sleep_for(300ms);
    peer.emplace(receiver("srt://127.0.0.1:" + std::to_string(port)));
  });
  auto got = async::block_on(runtime_.executor(), connect_direct(std::nullopt, address, "", *target));
  // Joined before the assertion: a failed ASSERT returns, and destroying a joinable thread would
  // terminate the program. The join also makes peer readable here.
  caller.join();
  ASSERT_TRUE(got && *got) << (got ? format_link_error(got->error()) : got.error().message);
  send_clip((*got)->socket);
  std::this_thread::sleep_for(500ms);
  (*got)->socket = SrtSocket();
  peer->interrupt();
  expect_clip();
}

}  // namespace
}  // namespace corvalith::golive
