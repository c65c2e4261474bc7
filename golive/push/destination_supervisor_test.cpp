// An RTMP destination kept on the air by its supervisor against real servers:
// nginx recording what it receives, FFmpeg listening, and the local ingest
// refusing a wrong key. Retry delays are short here so the tests run quickly.
#include "golive/push/destination_supervisor.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/testing/log_capture.hpp"
#include "golive/ingest/ingest_server.hpp"
#include "golive/testing/hub_player.hpp"
#include "golive/testing/nginx_rtmp.hpp"
#include "golive/testing/peers.hpp"
#include "golive/testing/supervised.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One clip shared by the tests, so recordings can be compared with its known frame count.
const std::vector<testing::FileTag>& clip() { return testing::supervisor_clip(); }
long clip_video_frames() { return testing::supervisor_clip_video_frames(); }

// ASSERT can't be used in a function that returns a value, so a bad URL is recorded as a failure
// and an empty target is returned.
RtmpTarget target(const std::string& url) {
  auto t = parse_rtmp_server_url(url);
  EXPECT_TRUE(t) << url;
  return t ? *t : RtmpTarget{};
}

using testing::is;

// One supervised destination on the test's runtime, with its flag and status.
class Supervised : public testing::SupervisedTask {
 public:
  // The lambda refers to the constructor's own parameters and moves them out, so the base class
  // has to call it before the constructor returns, and once. The nullopt is the multistream flag,
  // which the supervisor then reads as false.
  Supervised(async::Runtime& runtime, PushDestination d, std::shared_ptr<MediaHub> hub)
      : SupervisedTask(runtime, "destination", [&](auto status, auto stop_flag) {
          return destination_supervisor(std::move(d), std::move(hub), std::move(status), std::move(stop_flag),
                                        std::nullopt);
        }) {}
};

// Each test gets its own runtime, folder and hub. Supervised objects are locals of the test body,
// so they are destroyed before these members.
class DestinationSupervisor : public ::testing::Test {
 protected:
  // A missing clip fails here, before a test can wait in vain for a stream without data.
  void SetUp() override { ASSERT_FALSE(clip().empty()); }
  async::Runtime runtime_{{.workers = 2}};
  testing::TempFolder temp_{"supervisor"};
  std::shared_ptr<MediaHub> hub_ = new_media_hub();
};

TEST_F(DestinationSupervisor, CarriesTheStreamToNginxWholeThenWaitsAndStops) {
  testing::Nginx nginx(temp_.path());
  ASSERT_TRUE(nginx.up());
  Supervised d(runtime_, {.id = "n", .main = target("rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app"),
                          .stream_key = "whole"},
               hub_);
  // Makes sure the supervisor is up and idle before the stream begins, so the start out of Waiting
  // is covered too.
  ASSERT_TRUE(d.wait_for<destination_state::Waiting>());
  testing::begin_clip_stream(*hub_, clip());
  ASSERT_TRUE(d.wait_for<destination_state::Live>());
  // Played after Live is seen, which is why the recording can be expected to hold the exact frame
  // count.
  testing::ClipPlayer player(hub_, clip());
  player.join();
  hub_end_stream(*hub_);
  ASSERT_TRUE(d.wait_for<destination_state::Waiting>()) << "the stream's end waits for the next";
  EXPECT_FALSE(d.status().via);
  d.stop();
  ASSERT_TRUE(d.wait_for<destination_state::Stopped>(2s));
  ASSERT_TRUE(d.ended(2s));
  std::this_thread::sleep_for(300ms);  // nginx closes its recording as the stream ends
  // The server is stopped before the recording is probed, so the file is no longer being written.
  nginx.peer.stop();
  const auto probe = testing::ffprobe(nginx.recording("whole"));
  EXPECT_EQ(probe.codec("video"), "h264");
  EXPECT_EQ(probe.codec("audio"), "aac");
  EXPECT_EQ(probe.frames("video"), clip_video_frames()) << "every frame from the first keyframe on";
  EXPECT_NEAR(probe.duration(), 2.0, 0.2) << "times start at 0";
}

// The main run lasts less than 30 s, so its break leaves switch_count_ at 0. The next three
// attempts find no listener, and the third one flips to the backup.
TEST_F(DestinationSupervisor, AMainServerThatDiesHandsTheStreamToTheBackup) {
  const auto main_port = testing::free_port();
  const fs::path main_out = temp_ / "main.flv";
  // With "-listen 1" FFmpeg acts as the server for a connection; once it is stopped, the port has
  // no listener left.
  testing::Peer main({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-listen", "1", "-i",
                      "rtmp://127.0.0.1:" + std::to_string(main_port) + "/app/k", "-c", "copy", "-f", "flv",
                      main_out.string()});
  ASSERT_TRUE(testing::wait_for_listen_socket(main_port));
  testing::Nginx backup(temp_.path());
  ASSERT_TRUE(backup.up());
  Supervised d(runtime_,
               {.id = "b",
                .main = target("rtmp://127.0.0.1:" + std::to_string(main_port) + "/app"),
                .stream_key = "k",
                .backup = target("rtmp://127.0.0.1:" + std::to_string(backup.rtmp_port) + "/app"),
                .first_retry = 20ms,
                .max_retry = 200ms},
               hub_);
  testing::begin_clip_stream(*hub_, clip());
  ASSERT_TRUE(d.wait_for<destination_state::Live>());
  testing::ClipPlayer player(hub_, clip(), 0);
  std::this_thread::sleep_for(1500ms);
  main.stop();
  // The Reconnecting states before the flip lack this ending, so the predicate passes over them.
  const auto [switched, seen] = d.wait([](const DestinationStatus& s) {
    const auto* r = std::get_if<destination_state::Reconnecting>(&s.state);
    return r && r->reason.ends_with("Trying its backup server.");
  });
  ASSERT_TRUE(switched) << json::value_to_text(destination_status_to_json(seen));
  EXPECT_EQ(std::get<destination_state::Reconnecting>(seen.state).reason,
            "Couldn't reach 127.0.0.1. Trying its backup server.");
  ASSERT_TRUE(d.wait_for<destination_state::Live>());
  std::this_thread::sleep_for(2500ms);  // two keyframes and more on the backup
  hub_end_stream(*hub_);
  ASSERT_TRUE(d.wait_for<destination_state::Waiting>());
  std::this_thread::sleep_for(300ms);
  backup.peer.stop();
  const auto got = testing::ffprobe(backup.recording("k"));
  EXPECT_EQ(got.codec("video"), "h264");
  // Part of the stream went to the main server or fell into the switch, so this is a lower bound
  // and not the whole count.
  EXPECT_GE(got.frames("video"), 60) << "the stream went on at the backup";
}

// A server that takes connections into its backlog and never answers.
class SilentServer {
 public:
  // Port 0 in the zeroed address lets the kernel pick a free one. There is no accept call: the
  // kernel completes TCP connections into the backlog by itself, so a client gets connected and
  // then waits for an RTMP answer.
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    // getsockname takes the buffer size in and fills in the chosen port, which is in network byte
    // order, hence ntohs.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  std::uint16_t port = 0;

 private:
  // Held open for the object's whole life, as closing it would turn the silence into a refused
  // connection.
  int fd_ = -1;
};

// Both supervisors read the same hub, so if the stuck one held up shared work, the good one would
// lose frames or end late.
TEST_F(DestinationSupervisor, AServerThatNeverAnswersHoldsUpNoOtherDestination) {
  testing::Nginx nginx(temp_.path());
  ASSERT_TRUE(nginx.up());
  SilentServer silent;
  Supervised stuck(runtime_, {.id = "s", .main = target("rtmp://127.0.0.1:" + std::to_string(silent.port) + "/app"),
                              .stream_key = "k"},
                   hub_);
  Supervised good(runtime_, {.id = "g", .main = target("rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app"),
                             .stream_key = "good"},
                  hub_);
  testing::begin_clip_stream(*hub_, clip());
  ASSERT_TRUE(good.wait_for<destination_state::Live>());
  testing::ClipPlayer player(hub_, clip());
  player.join();
  hub_end_stream(*hub_);
  ASSERT_TRUE(good.wait_for<destination_state::Waiting>());
  EXPECT_TRUE(is<destination_state::Connecting>(stuck.status())) << "its handshake still waits for its 10 s";
  std::this_thread::sleep_for(300ms);
  nginx.peer.stop();
  EXPECT_EQ(testing::ffprobe(nginx.recording("good")).frames("video"), clip_video_frames());
}

TEST_F(DestinationSupervisor, AServerThatStopsReadingStallsTheSendAndIsTriedAgainUntilItIsBack) {
  testing::Nginx nginx(temp_.path());
  ASSERT_TRUE(nginx.up());
  Supervised d(runtime_,
               {.id = "f", .main = target("rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app"),
                .stream_key = "frozen", .first_retry = 100ms, .max_retry = 200ms},
               hub_);
  testing::begin_clip_stream(*hub_, clip());
  ASSERT_TRUE(d.wait_for<destination_state::Live>());
  testing::ClipPlayer player(hub_, clip(), 0);
  std::this_thread::sleep_for(1s);
  // SIGSTOP leaves the connection open, so no close is seen. The sends stop making progress once
  // the socket buffers are full.
  nginx.peer.signal(SIGSTOP);  // the server stops reading; the socket's buffers fill
  const auto [stalled, seen] = d.wait(
      [](const DestinationStatus& s) {
        const auto* r = std::get_if<destination_state::Reconnecting>(&s.state);
        return r != nullptr;
      },
      90s);  // the buffers of both sides fill at the stream's own pace first
  // Sent before the assertion, so the server runs again even if no stall was seen.
  nginx.peer.signal(SIGCONT);
  ASSERT_TRUE(stalled) << json::value_to_text(destination_status_to_json(seen));
  EXPECT_EQ(std::get<destination_state::Reconnecting>(seen.state).reason,
            "Sending to 127.0.0.1 stalled: your upload may be too slow for it.");
  // max_attempts is left at 0, so retries go on without a limit until the server answers.
  EXPECT_TRUE(d.wait_for<destination_state::Live>(30s)) << "back on the air once the server reads again";
}

// The local ingest as a server that refuses every key but its own.
struct RefusingServer {
  explicit RefusingServer(async::Runtime& runtime) {
    // The sender stays in this object and the receiver goes to the accept loop, so the destructor
    // can tell the loop to end.
    auto [tx, rx] = async::watch(false);
    stop = std::move(tx);
    // Gets a hub of its own, apart from the one that feeds the supervisor under test.
    auto server = bind_ingest_server(runtime.executor(), 0, "right-key", new_media_hub());
    EXPECT_TRUE(server);
    // Read before the server is moved into the accept loop below.
    url = ingest_rtmp_url(server->listener);
    async::spawn(runtime.executor(), "refusing ingest", ingest_accept_loop(std::move(*server), std::move(rx)));
  }
  ~RefusingServer() { stop.send(true); }
  async::WatchSender<bool> stop;
  std::string url;
};

TEST_F(DestinationSupervisor, AWrongKeyGivesUpByTheAttemptLimitAndNeverLogsTheKey) {
  struct Case {
    std::optional<std::uint32_t> max_attempts;
    std::uint32_t attempts;
  };
  RefusingServer server(runtime_);
  base::testing::LogCapture log;
  testing::begin_clip_stream(*hub_, clip());
  // A refusal caps the limit at three, so 5 becomes 3 and 2 stays 2. No value means giving up at
  // the first failure.
  for (const Case c : {Case{5, 3}, Case{std::nullopt, 1}, Case{2, 2}}) {
    // Each case starts a new supervisor on the stream already running. It takes that stream up
    // because its last served generation starts at 0.
    Supervised d(runtime_,
                 {.id = "r", .main = target(server.url), .stream_key = "wrong-key-123", .first_retry = 10ms,
                  .max_retry = 40ms, .max_attempts = c.max_attempts},
                 hub_);
    const auto [failed, seen] = d.wait([](const DestinationStatus& s) { return is<destination_state::Failed>(s); });
    ASSERT_TRUE(failed) << json::value_to_text(destination_status_to_json(seen));
    const auto& f = std::get<destination_state::Failed>(seen.state);
    EXPECT_EQ(f.attempts, c.attempts);
    EXPECT_TRUE(f.refused);
    EXPECT_EQ(f.reason, "Stream key was refused.");
    EXPECT_EQ(f.detail, "127.0.0.1 refused the stream key. Check the key for this destination.");
    std::this_thread::sleep_for(100ms);
    // Quiet attempts are skipped after a refusal. Their shortest wait would be 48 s, so the 100 ms
    // above looks for an immediate retry.
    EXPECT_TRUE(is<destination_state::Failed>(d.status())) << "a refusal is not tried again for this stream";
  }
  // At least one warning per case. This also shows that the capture works; with an empty log the
  // check for the key would pass without meaning anything.
  EXPECT_GE(log.count("golive: destination failed, giving up for this stream"), 3U);
  EXPECT_FALSE(log.contains("wrong-key-123"));
}

TEST_F(DestinationSupervisor, RetryWaitsGrowAndAStopEndsTheWaitAtOnce) {
  const auto port = testing::free_port();  // nothing listens there
  // No run has worked yet, so an unreachable server counts as an ordinary attempt and the 8 s
  // network cap plays no part. max_attempts is 0, so four failures don't lead to giving up.
  Supervised d(runtime_,
               {.id = "u", .main = target("rtmp://127.0.0.1:" + std::to_string(port) + "/app"), .stream_key = "k",
                .first_retry = 300ms, .max_retry = 1s},
               hub_);
  testing::begin_clip_stream(*hub_, clip());
  std::vector<std::uint64_t> waits;
  for (std::uint32_t attempt = 1; attempt <= 4; ++attempt) {
    // Reconnecting stays shown during the next attempt, so the number and not the state tells one
    // wait from the next.
    const auto [ok, s] = d.wait([attempt](const DestinationStatus& s) {
      const auto* r = std::get_if<destination_state::Reconnecting>(&s.state);
      return r && r->attempt == attempt;
    });
    ASSERT_TRUE(ok) << attempt << " " << json::value_to_text(destination_status_to_json(s));
    const auto& r = std::get<destination_state::Reconnecting>(s.state);
    EXPECT_EQ(r.reason, "Couldn't reach 127.0.0.1.");
    waits.push_back(r.retry_in_ms);
  }
  // 300 ms doubling to the 1 s cap, each within ±20 %.
  const std::uint64_t base[] = {300, 600, 1000, 1000};
  // The first wait must lie from 240 to 359 ms and the capped ones from 800 to 1199 ms.
  for (std::size_t i = 0; i < waits.size(); ++i) {
    EXPECT_GE(waits[i], base[i] * 8 / 10) << i;
    EXPECT_LT(waits[i], base[i] * 12 / 10) << i;
  }
  // The fourth wait has just begun and lasts at least 800 ms, so an end within 500 ms means that
  // the stop woke it.
  const auto asked = std::chrono::steady_clock::now();
  d.stop();
  ASSERT_TRUE(d.wait_for<destination_state::Stopped>(2s));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms) << "the 1 s wait did not run out first";
}

TEST_F(DestinationSupervisor, AStreamThatEndsDuringARetryWaitStartsTheNextAfresh) {
  const auto port = testing::free_port();  // nothing listens there
  // Limited to the supervisor's log target, so lines logged under other targets don't disturb the
  // counts below.
  base::testing::LogCapture log("corvalith::golive::push");
  Supervised d(runtime_,
               {.id = "e", .main = target("rtmp://127.0.0.1:" + std::to_string(port) + "/app"), .stream_key = "k",
                .first_retry = 1s, .max_retry = 1s},
               hub_);
  // Returns a predicate for the n-th retry. It captures n by value because it is used after this
  // call has returned.
  const auto retry_number = [](std::uint32_t n) {
    return [n](const DestinationStatus& s) {
      const auto* r = std::get_if<destination_state::Reconnecting>(&s.state);
      return r && r->attempt == n;
    };
  };
  testing::begin_clip_stream(*hub_, clip());
  // The wait after the second failure lasts 800 to 1200 ms, which leaves time to end the stream
  // inside it.
  ASSERT_TRUE(d.wait(retry_number(2)).first);
  hub_end_stream(*hub_);
  ASSERT_TRUE(d.wait_for<destination_state::Waiting>(2s));
  // Counted once Waiting is shown, when the old stream's retry loop has returned. A late line from
  // it would appear as one too many.
  const auto lines = log.lines().size();
  testing::begin_clip_stream(*hub_, clip());
  ASSERT_TRUE(d.wait(retry_number(1)).first) << "the next stream counts from 1 again";
  EXPECT_EQ(log.lines().size(), lines + 1) << "the new stream's first failure, and nothing for the old one";
}

TEST(LongWait, GrowsToFiveMinutesWithinItsSpread) {
  using std::chrono::seconds;
  // The lowest factor, 60 * 0.8; the r of 0.5 on the next line gives a factor of 1 and so the
  // plain 120 s.
  EXPECT_EQ(long_wait_after(0, 0.0), seconds(48));
  EXPECT_EQ(long_wait_after(1, 0.5), seconds(120));
  // Count 7 uses the same 300 s as count 2, and 300 * 0.8 is 240.
  EXPECT_EQ(long_wait_after(7, 0.0), seconds(240));
  // Just below the open upper end of the range, 300 * 1.2 = 360.
  EXPECT_LT(long_wait_after(2, 0.999999), seconds(360));
}

}  // namespace
}  // namespace corvalith::golive
