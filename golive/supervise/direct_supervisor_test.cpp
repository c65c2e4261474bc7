// Direct destinations under their supervisor: SRT to srt-live-transmit and
// RIST to ristreceiver, each reading a clip that the hub plays, read back with
// ffprobe; the attempt limits and failure texts; the RIST resends.
#include "golive/supervise/direct_supervisor.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "golive/rist/rist_sender.hpp"
#include "golive/testing/hub_player.hpp"
#include "golive/testing/peers.hpp"
#include "golive/testing/supervised.hpp"
#include "golive/testing/udp_capture.hpp"
#include "golive/testing/udp_room.hpp"
#include "golive/ts/ts_muxer.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;

const std::vector<testing::FileTag>& clip() { return testing::supervisor_clip(); }
long clip_video_frames() { return testing::supervisor_clip_video_frames(); }

using testing::is;

// One supervised destination on the test's runtime, with its flag and status.
class Supervised : public testing::SupervisedTask {
 public:
  Supervised(async::Runtime& runtime, DirectDestination d, std::shared_ptr<MediaHub> hub)
      : SupervisedTask(runtime, "direct", [&](auto status, auto stop_flag) {
          return direct_supervisor(std::move(d), std::move(hub), std::move(status), std::move(stop_flag));
        }) {}
};

class DirectSupervisor : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(clip().empty()); }

  // Plays the clip once into the hub while the destination is live, then ends the stream.
  // `capture`: what the receiver hands on, waited for while the sender can still
  // send again what was lost.
  void play_clip(Supervised& d, const std::filesystem::path* capture = nullptr) {
    testing::begin_clip_stream(*hub_, clip());
    ASSERT_TRUE(d.wait_for<destination_state::Live>());
    testing::ClipPlayer player(hub_, clip());
    player.join();
    std::this_thread::sleep_for(500ms);  // the receiver's latency, then its last packets
    if (capture != nullptr) wait_until_settled(*capture);
    hub_end_stream(*hub_);
    ASSERT_TRUE(d.wait_for<destination_state::Waiting>());
  }

  // `lost`: frames the receiver can't show (the last partial payload is never sent).
  void expect_clip(const std::filesystem::path& file, const std::string& what, long lost = 0) {
    const auto probe = testing::ffprobe(file);
    EXPECT_EQ(probe.codec("video"), "h264") << what;
    EXPECT_EQ(probe.codec("audio"), "aac") << what;
    EXPECT_NEAR(static_cast<double>(probe.frames("video")), static_cast<double>(clip_video_frames() - lost), 2.0)
        << what;
  }

  // A capture is whole once its file has stopped growing for longer than the
  // receiver's buffer; a bound for a busy machine, not a speed.
  static void wait_until_settled(const std::filesystem::path& file) {
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    std::uintmax_t last = 0;
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(50ms);
      std::error_code ec;
      const auto size = std::filesystem::file_size(file, ec);
      const auto now = std::chrono::steady_clock::now();
      if (ec || size != last) {
        last = ec ? 0 : size;
        since = now;
      } else if (now - since >= 2s) {
        return;
      }
    }
  }

  async::Runtime runtime_{{.workers = 2}};
  testing::TempFolder temp_{"direct"};
  std::shared_ptr<MediaHub> hub_ = new_media_hub();
};

TEST_F(DirectSupervisor, SrtCarriesTheClipToSrtLiveTransmitWithItsLinkFigures) {
  const auto port = testing::free_port(true);
  const auto out = temp_ / "got.ts";
  testing::Peer peer({"sh", "-c", "exec srt-live-transmit -q 'srt://:" + std::to_string(port) +
                                      "?mode=listener' file://con > '" + out.string() + "'"});
  std::this_thread::sleep_for(300ms);
  Supervised d(runtime_, {.id = "srt", .kind = DirectKind::Srt,
                          .address = "srt://127.0.0.1:" + std::to_string(port) + "?latency=200"},
               hub_);
  testing::begin_clip_stream(*hub_, clip());
  ASSERT_TRUE(d.wait_for<destination_state::Live>());
  testing::ClipPlayer player(hub_, clip());
  const auto [figures, seen] = d.wait([](const DestinationStatus& s) { return s.link.has_value() && s.kbps > 0; }, 5s);
  EXPECT_TRUE(figures) << "the link figures and the rate come once a second";
  player.join();
  std::this_thread::sleep_for(600ms);
  hub_end_stream(*hub_);
  ASSERT_TRUE(d.wait_for<destination_state::Waiting>());
  d.stop();
  ASSERT_TRUE(d.wait_for<destination_state::Stopped>(2s));
  peer.interrupt();
  expect_clip(out, "srt");
}

TEST_F(DirectSupervisor, RistCarriesTheClipInTheClearAndEncrypted) {
  struct Case {
    std::string receiver_options;
    int profile;
    std::string address_options;
    std::string key;
  };
  const Case cases[] = {{"?buffer=300", 0, "", ""},
                        {"?buffer=300&secret=correct-horse&aes-type=256", 1, "?aes-type=256", "correct-horse"}};
  for (const auto& c : cases) {
    const auto file = temp_ / ("got" + std::to_string(c.profile) + ".ts");
    testing::UdpCapture capture(file);
    std::uint16_t port = 0;
    while (port == 0 || port % 2 != 0 || port >= 65534) port = testing::free_port(true);
    testing::Peer receiver({"ristreceiver", "-p", std::to_string(c.profile), "-S", "0", "-v", "4", "-i",
                            "rist://@127.0.0.1:" + std::to_string(port) + c.receiver_options, "-o",
                            "udp://127.0.0.1:" + std::to_string(capture.port)},
                           temp_ / "rist.log");
    std::this_thread::sleep_for(300ms);
    hub_ = new_media_hub();
    Supervised d(runtime_,
                 {.id = "rist", .kind = DirectKind::Rist,
                  .address = "rist://127.0.0.1:" + std::to_string(port) + c.address_options, .key = c.key},
                 hub_);
    play_clip(d);
    const auto [figures, seen] = d.wait([](const DestinationStatus& s) { return s.link.has_value(); }, 1s);
    EXPECT_TRUE(figures) << "the echo answers give a round trip";
    receiver.stop();
    // librist doesn't hand on the first packet of a flow, so the first second
    // (up to the clip's second keyframe) can't be decoded.
    expect_clip(file, c.receiver_options, 30);
  }
}

// A UDP relay on 127.0.0.1 for RIST's simple profile (RTP on an even port,
// RTCP on the next) that loses every n-th first sending of an RTP packet on
// its way to the receiver (none for 0); resends (SSRC + 1) and RTCP pass.
class LossyRelay {
 public:
  LossyRelay(std::uint16_t even_port, std::uint16_t receiver_port, long every) {
    for (int i = 0; i < 2; ++i) {
      fd_[i] = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(even_port + i));
      ::bind(fd_[i], reinterpret_cast<sockaddr*>(&a), sizeof a);
      testing::make_room_for_seconds(fd_[i]);
      timeval tv{0, 20000};
      ::setsockopt(fd_[i], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      receiver_[i] = a;
      receiver_[i].sin_port = htons(static_cast<std::uint16_t>(receiver_port + i));
    }
    thread_ = std::jthread([this, every](std::stop_token stop) {
      std::uint8_t b[2048];
      while (!stop.stop_requested()) {
        for (int i = 0; i < 2; ++i) {
          sockaddr_in from{};
          socklen_t len = sizeof from;
          const auto n = ::recvfrom(fd_[i], b, sizeof b, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
          if (n <= 0) continue;
          const bool from_receiver = from.sin_port == receiver_[i].sin_port;
          if (!from_receiver) sender_[i] = from;
          if (!from_receiver && i == 0 && n > 12 && (b[11] & 1) == 0 && every > 0 && ++firsts % every == 0) {
            ++lost;
            continue;
          }
          const sockaddr_in& to = from_receiver ? sender_[i] : receiver_[i];
          ::sendto(fd_[i], b, static_cast<std::size_t>(n), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        std::this_thread::sleep_for(100us);
      }
    });
  }
  ~LossyRelay() {
    thread_.request_stop();
    thread_.join();
    for (int fd : fd_) ::close(fd);
  }
  std::atomic<long> lost{0};

 private:
  long firsts = 0;  // first sendings of RTP packets
  int fd_[2] = {-1, -1};
  sockaddr_in receiver_[2]{};
  sockaddr_in sender_[2]{};
  std::jthread thread_;
};

TEST_F(DirectSupervisor, RistSendsAgainWhatALossyRouteLost) {
  // The same clip over a clean route and over one that loses 4 % of the packets:
  // the receiver hands on as much of it both times.
  std::uintmax_t clean = 0;
  for (const long every : {0L, 25L}) {
    const auto file = temp_ / ("route" + std::to_string(every) + ".ts");
    testing::UdpCapture capture(file);
    std::uint16_t receiver_port = 0, relay_port = 0;
    while (receiver_port == 0 || receiver_port % 2 != 0 || receiver_port >= 65534) {
      receiver_port = testing::free_port(true);
    }
    while (relay_port == 0 || relay_port % 2 != 0 || relay_port >= 65534 || relay_port == receiver_port) {
      relay_port = testing::free_port(true);
    }
    testing::Peer receiver({"ristreceiver", "-p", "0", "-S", "0", "-v", "4", "-i",
                            "rist://@127.0.0.1:" + std::to_string(receiver_port) + "?buffer=1000", "-o",
                            "udp://127.0.0.1:" + std::to_string(capture.port)},
                           temp_ / "rist.log");
    LossyRelay relay(relay_port, receiver_port, every);
    std::this_thread::sleep_for(300ms);
    hub_ = new_media_hub();
    Supervised d(runtime_,
                 {.id = "route", .kind = DirectKind::Rist, .address = "rist://127.0.0.1:" + std::to_string(relay_port)},
                 hub_);
    play_clip(d, &file);
    wait_until_settled(file);  // the receiver's buffer lets its last packets go
    receiver.stop();
    const auto got = std::filesystem::file_size(file);
    if (every == 0) {
      clean = got;
      continue;
    }
    EXPECT_GT(relay.lost.load(), 5);
    EXPECT_GE(got + kTsPayload, clean) << "what was lost came again";
    expect_clip(file, "lossy", 30);  // as above: librist's first packet
  }
}

TEST_F(DirectSupervisor, FailuresGiveUpByTheLimitWithAShortReason) {
  struct Case {
    std::string address;
    std::optional<std::uint32_t> max_attempts;
    std::uint32_t attempts;
    std::string reason;
    std::optional<std::string> detail;
  };
  const std::string bad_mode = "srt://127.0.0.1:9000?mode=sideways";
  const Case cases[] = {
      // Settings errors are refusals: at most three attempts.
      {bad_mode, 6, 3, "An SRT mode is caller, listener or rendezvous.", std::nullopt},
      {bad_mode, std::nullopt, 1, "An SRT mode is caller, listener or rendezvous.", std::nullopt},
      {"rist://127.0.0.1:9001", 6, 3, "The server refused the stream.",
       "RIST's simple profile sends to an even port (the next one is for reports)."},
  };
  testing::begin_clip_stream(*hub_, clip());
  for (const auto& c : cases) {
    DirectDestination record{.id = "bad", .kind = *direct_kind_of(c.address), .address = c.address, .first_retry = 5ms,
                             .max_retry = 20ms, .max_attempts = c.max_attempts};
    Supervised d(runtime_, record, hub_);
    const auto [failed, seen] = d.wait([](const DestinationStatus& s) { return is<destination_state::Failed>(s); });
    ASSERT_TRUE(failed) << c.address << " " << json::value_to_text(destination_status_to_json(seen));
    const auto& f = std::get<destination_state::Failed>(seen.state);
    EXPECT_EQ(f.attempts, c.attempts) << c.address;
    EXPECT_TRUE(f.refused) << c.address;
    EXPECT_EQ(f.reason, c.reason) << c.address;
    EXPECT_EQ(f.detail, c.detail) << c.address;
  }
}

TEST(RistResends, KeepTheLast4096PacketsAndAnswerEachAsk) {
  RistSender sender{"r:1", std::chrono::steady_clock::now() - 1s, std::make_shared<RistConnection>(), 65534};
  sender.connection->ssrc = 0x1234;
  const Bytes payload(kTsPayload, 0x47);
  ASSERT_TRUE(send_rist_rtp(sender, payload));
  const Bytes& first = *sender.connection->resend.front().second;
  EXPECT_NEAR(static_cast<double>(be32(first, 4)), 90000.0, 900.0) << "a 90 kHz clock from the origin";
  for (int i = 1; i < 4097; ++i) ASSERT_TRUE(send_rist_rtp(sender, payload));
  EXPECT_EQ(sender.connection->resend.size(), kRistResendRoom);
  EXPECT_EQ(sender.next_seq, static_cast<std::uint16_t>(65534 + 4097)) << "numbers wrap";
  // 65534 went out 4097 packets ago; 0 (after the wrap) twice.
  const auto again = rist_packets_asked_for(*sender.connection, {65534, 0, 0});
  ASSERT_EQ(again.size(), 2U);
  EXPECT_EQ(be16(*again[0], 2), 0);
  EXPECT_EQ(again[0], again[1]);
}

}  // namespace
}  // namespace corvalith::golive
