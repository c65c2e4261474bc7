// RIST against Debian's ristreceiver: the reach probe on the simple and the
// main profile (with and without a passphrase, and with the wrong one), and a
// 10 s clip sent as RTP to it in 2 s, read back with ffprobe from what it hands on.
#include <gtest/gtest.h>

#include <thread>

#include "base/async/runtime.hpp"
#include "golive/conn/udp_socket.hpp"
#include "golive/rist/rist_probe.hpp"
#include "golive/rist/rist_session.hpp"
#include "golive/rist/rtcp.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/peers.hpp"
#include "golive/testing/udp_capture.hpp"
#include "golive/ts/ts_clip_testing.hpp"
#include "golive/ts/ts_muxer.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;

const testing::TsClip& ts_clip() {
  static const testing::TsClip c = testing::make_ts_clip(testing::kPeerClip);
  return c;
}

class RistPeers : public ::testing::Test {
 protected:
  // ristreceiver listening on `port` with the URL options, handing the stream to `out_port`.
  testing::Peer receiver(std::uint16_t port, const std::string& options, int profile, std::uint16_t out_port) {
    return testing::Peer({"ristreceiver", "-p", std::to_string(profile), "-S", "0", "-v", "4", "-i",
                          "rist://@127.0.0.1:" + std::to_string(port) + options, "-o",
                          "udp://127.0.0.1:" + std::to_string(out_port)},
                         dir_ / "rist.log");
  }
  std::expected<std::chrono::microseconds, LinkError> reach(const std::string& address, const std::string& key = "") {
    DirectDestination d{.id = "test", .kind = DirectKind::Rist, .address = address, .key = key};
    auto got = async::block_on(runtime_.executor(), reach_rist(d));
    if (!got) return std::unexpected(LinkError{LinkErrorKind::Broken, got.error().message});
    return *got;
  }
  static std::string address(std::uint16_t port, const std::string& query = "") {
    return "rist://127.0.0.1:" + std::to_string(port) + query;
  }

  async::Runtime runtime_{{.workers = 2}};
  testing::TempFolder dir_{"rist-peers"};
};

std::uint16_t even_port() {
  for (;;) {
    const auto p = testing::free_port(true);
    if (p % 2 == 0 && p < 65534) return p;
  }
}

TEST_F(RistPeers, TheProbeReachesEachProfile) {
  const auto simple_port = even_port();
  auto simple = receiver(simple_port, "", 0, testing::free_port(true));
  const auto main_port = even_port();
  auto main = receiver(main_port, "?secret=correct-horse&aes-type=128", 1, testing::free_port(true));
  std::this_thread::sleep_for(300ms);
  const auto r1 = reach(address(simple_port));
  ASSERT_TRUE(r1) << format_link_error(r1.error());
  const auto r2 = reach(address(main_port, "?aes-type=128"), "correct-horse");
  ASSERT_TRUE(r2) << format_link_error(r2.error());
  // librist mostly stays silent towards frames it can't open, so the probe
  // hears nothing; when it does answer (a keepalive under load), the answers
  // don't open with the wrong passphrase. Either way the probe fails naming it.
  const auto wrong = reach(address(main_port, "?aes-type=128"), "battery-staple");
  ASSERT_FALSE(wrong);
  const auto said = format_link_error(wrong.error());
  const auto at = "127.0.0.1:" + std::to_string(main_port);
  EXPECT_TRUE(said == "Couldn't reach " + at + " (no answer: is the receiver listening, on this profile?)." ||
              said == at + " answered, but its answers don't open: check the passphrase.")
      << said;
  const auto nobody = reach(address(even_port()));
  ASSERT_FALSE(nobody);
  EXPECT_EQ(format_link_error(nobody.error()).rfind("Couldn't reach 127.0.0.1:", 0), 0U);
}

TEST_F(RistPeers, ALoginMeetsTheReceiversUserFile) {
  const auto users = dir_ / "users.srp";
  testing::write_text_file(users, testing::command_output("ristsrppasswd alice hunter2"));
  const auto port = even_port();
  testing::Peer peer({"ristreceiver", "-p", "1", "-S", "0", "-v", "4", "-F", users.string(), "-i",
                      "rist://@127.0.0.1:" + std::to_string(port), "-o", "udp://127.0.0.1:" + std::to_string(testing::free_port(true))},
                     dir_ / "rist.log");
  std::this_thread::sleep_for(300ms);
  // Debian's librist (0.2.7) asks for the identity, then sends its challenge in
  // an EAPoL version 2 frame, which this login refuses by name.
  const auto got = reach(address(port, "?username=alice"), "hunter2");
  ASSERT_FALSE(got);
  EXPECT_EQ(format_link_error(got.error()), "The receiver runs a librist too old for this login (before 0.2.16).");
}

// RTP of payload type 33 (MPEG-TS) with its RTCP, as a RIST sender sends it.
async::Task<void> send_rtp(std::shared_ptr<RistMainSession> session, std::uint16_t port) {
  const auto executor = co_await async::asio::this_coro::executor;
  auto socket = UdpSocket::bind(executor, {IpAddress::v4(127, 0, 0, 1), 0});
  if (!socket) co_return;
  const std::uint16_t local = socket->local_address()->port;
  const SocketAddress media{IpAddress::v4(127, 0, 0, 1), port};
  const SocketAddress reports{IpAddress::v4(127, 0, 0, 1), static_cast<std::uint16_t>(session ? port : port + 1)};
  const auto start = std::chrono::steady_clock::now();
  const std::uint32_t ssrc = 0x1234;
  std::uint16_t seq = 0;
  const auto report = [&] {
    Bytes r = rtcp_sender_report(ssrc, start);
    if (session) r = build_rist_packet(*session, local, port, r);
    (void)socket->try_send_to(r, reports);
  };
  report();
  // librist starts its flow with the first packet and doesn't hand that one on:
  // a payload of null TS packets goes first.
  std::vector<Bytes> payloads{Bytes(kTsPayload, 0)};
  for (std::size_t at = 0; at < kTsPayload; at += kTsPacket) {
    payloads[0][at] = 0x47, payloads[0][at + 1] = 0x1F, payloads[0][at + 2] = 0xFF, payloads[0][at + 3] = 0x10;
  }
  payloads.insert(payloads.end(), ts_clip().payloads.begin(), ts_clip().payloads.end());
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    Bytes rtp{0x80, 33};
    put_u16(rtp, seq++);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    put_u32(rtp, static_cast<std::uint32_t>(us * 9 / 100));
    put_u32(rtp, ssrc);
    put_bytes(rtp, payloads[i]);
    if (session) rtp = build_rist_packet(*session, local, port, rtp);
    (void)socket->try_send_to(rtp, media);
    if (i % 50 == 0) report();
    // Five times the clip's pace: the receiver releases packets by their RTP
    // times, which follow the sending, and the TS inside keeps the clip's own.
    co_await async::sleep_for(std::chrono::microseconds(2'000'000 / payloads.size()));
  }
  co_await async::sleep_for(700ms);  // the receiver's 300 ms buffer, then its last packets
}

TEST_F(RistPeers, AClipSentInTheClearAndEncryptedArrivesWhole) {
  ASSERT_FALSE(ts_clip().payloads.empty());
  struct Case {
    std::string options;
    int profile;
    std::string key;
  };
  const Case cases[] = {{"?buffer=300", 0, ""}, {"?buffer=300&secret=correct-horse&aes-type=256", 1, "correct-horse"}};
  for (const auto& c : cases) {
    const auto file = dir_ / ("got" + std::to_string(c.profile) + ".ts");
    testing::UdpCapture capture(file);
    const auto port = even_port();
    auto peer = receiver(port, c.options, c.profile, capture.port);
    std::this_thread::sleep_for(300ms);
    auto session = new_rist_main_session(c.key, *parse_direct_target(address(port, c.profile ? "?aes-type=256" : "")));
    ASSERT_TRUE(async::block_on(runtime_.executor(), send_rtp(session, port)) == std::nullopt);
    peer.stop();
    const auto probe = testing::ffprobe(file);
    EXPECT_EQ(probe.codec("video"), "h264") << c.options;
    EXPECT_EQ(probe.codec("audio"), "aac") << c.options;
    EXPECT_NEAR(static_cast<double>(probe.frames("video")), static_cast<double>(ts_clip().video), 2.0) << c.options;
    EXPECT_NEAR(probe.duration(), testing::kPeerClip.seconds, 0.3) << c.options;
  }
}

}  // namespace
}  // namespace corvalith::golive
