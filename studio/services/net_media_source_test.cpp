/*
 * Tests the network media worker with real FFmpeg processes over loopback, and its decision
 * functions with tables of cases. Feeder starts and stops a worker on its own thread, while
 * serve_udp and Listener play the far end. The stream test polls an engine until the expected
 * picture and tone have come through; the playlist test runs FFmpeg directly with arguments from
 * build_net_media_args. A Feeder must be stopped before it is destroyed, as its thread has to be
 * joined.
 */
#include "studio/services/net_media_source.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <expected>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "studio/services/net_media_args.hpp"
#include "studio/services/services_testing.hpp"
#include "ziroraraz/audio/mixer/meters.hpp"
#include "ziroraraz/process/child_process.hpp"
#include "ziroraraz/source/picture_feed.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

// A loopback listener on a port of the system's choosing.
struct Listener {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::uint16_t port = 0;
  Listener() {
    // The zeroed port asks the system for a free one, which getsockname reads back. If any step
    // fails, port stays 0.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      port = ntohs(a.sin_port);
    }
  }
  ~Listener() { ::close(fd); }
};

// The temporary listener is closed as the function returns, so it no longer accepts connections on
// the port handed back.
std::uint16_t free_port() { return Listener().port; }

// The worker gets a copy of the job, but the copy shares the flag, the wake signal and the child
// slot through pointers, so stop() reaches the running worker.
struct Feeder {
  NetMediaJob job;
  std::shared_ptr<ziroraraz::ExternalFeed> input;
  std::thread thread;
  explicit Feeder(std::string_view address,
                  std::shared_ptr<ziroraraz::ExternalFeed> into = std::make_shared<ziroraraz::ExternalFeed>())
      : input(std::move(into)) {
    auto settings = json::parse_value(std::string(R"({"input":")") + std::string(address) + R"("})");
    job = NetMediaJob{"/usr/bin/ffmpeg",
                      settings ? *settings : json::Value{},
                      std::make_shared<FeedTarget>(input),
                      std::make_shared<std::atomic<bool>>(false),
                      std::make_shared<WakeSignal>(),
                      std::make_shared<ChildSlot>(),
                      1,
                      10};
    thread = std::thread([j = job] { run_net_media_source(j); });
  }
  // As the apply pass stops it.
  void stop() {
    // The flag goes first, so a worker woken from its wait finds it set and doesn't go back to
    // sleep.
    job.stop->store(true);
    job.wake->notify();
    std::function<void()> end;
    {
      std::lock_guard lock(job.child->lock);
      // From here a worker that has just started FFmpeg ends it itself instead of registering it.
      job.child->stopped = true;
      end = std::move(job.child->end_child);
    }
    // Called after the slot's lock is released, since the worker takes that lock to clear its
    // entry once its pipes close. An empty function means no run was registered.
    if (end) end();
    thread.join();
  }
};

// A live MPEG-TS stream over UDP on loopback: it goes on whether anyone listens, so
// the source may connect to it again.
std::expected<ziroraraz::ChildProcess, std::string> serve_udp(std::uint16_t port, bool picture, bool tone) {
  // "-re" sends at the stream's own pace, as a live source would, and "-t 60" ends it after a
  // minute, as long as the stream test's deadline.
  std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-re"};
  if (picture) {
    for (const auto* a : {"-f", "lavfi", "-i", "color=c=red:size=320x180:rate=15"}) args.emplace_back(a);
  }
  if (tone) {
    for (const auto* a : {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*1000*t):s=48000:c=stereo"}) {
      args.emplace_back(a);
    }
  }
  for (const auto* a : {"-t", "60", "-c:v", "mpeg2video", "-c:a", "mp2", "-b:a", "256k", "-f", "mpegts"}) {
    args.emplace_back(a);
  }
  args.push_back("udp://127.0.0.1:" + std::to_string(port) + "?pkt_size=1316");
  return ziroraraz::ChildProcess::start({"/usr/bin/ffmpeg", args, ziroraraz::ChildStream::Null,
                                         ziroraraz::ChildStream::Null, ziroraraz::ChildStream::Null});
}

// The socket is closed before the return, so that the receiving FFmpeg can bind the port itself; 0
// means no port was had.
std::uint16_t free_udp_port() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

// The stream's picture and sound as the engine shows and meters them; a stream
// without one of the two still gives the other.
TEST(NetMediaSource, PictureAndSoundOfAStreamReachTheEngine) {
  struct Case {
    const char* name;
    bool picture;
    bool tone;
  };
  for (const Case c : {Case{"picture and tone", true, true}, Case{"picture, no sound track", true, false},
                       Case{"tone, no picture", false, true}}) {
    SCOPED_TRACE(c.name);
    const auto port = free_udp_port();
    ASSERT_NE(port, 0);
    const auto address = "udp://127.0.0.1:" + std::to_string(port);
    auto engine = testing::engine_showing(R"({"current_program_scene":"Main","sources":[
      {"id":"ffmpeg_source","name":"Net","settings":{"is_local_file":false,"input":")" +
                                              address + R"("}},
      {"id":"scene","name":"Main","settings":{"items":[{"name":"Net","id":1}]}}]})",
                                          64, 36);
    ASSERT_TRUE(engine);
    const auto id = engine->source_id_by_name("Net");
    ASSERT_TRUE(id);
    auto input = engine->frame_feed_of(*id);
    ASSERT_TRUE(input);
    ASSERT_TRUE(input->has_sound());
    auto server = serve_udp(port, c.picture, c.tone);
    ASSERT_TRUE(server) << server.error();
    Feeder feeder(address, input);
    const auto published = [&] { return input->progress().delivered; };
    // With no sound track, enough pictures that a sound would have shown by then.
    const std::uint64_t enough = c.tone ? 1 : 60;
    // Starts below any level, so the maximum works from the first reading and a source that stays
    // silent passes the -90 dB check.
    float loudest = ziroraraz::kMinusInfinity;
    bool red = false;
    const auto settled = [&] { return (!c.picture || (red && published() >= enough)) && (!c.tone || loudest > -7.5F); };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      if (const auto level = engine->source_levels(*id, 0)) {
        loudest = std::max({loudest, level->peak_left_db, level->peak_right_db});
      }
      if (c.picture && !red) {
        const auto shown = engine->source_picture(*id, 64, 36);
        // Row 18, column 32 of the 64 x 36 picture, four bytes a pixel: (1,152 + 32) x 4 = 4,736
        // is the red byte and 4,737 the green. The limits of 200 and 60 leave room for the lossy
        // video coding.
        const auto centre = (18U * 64U + 32U) * 4U;
        red = shown && shown->bytes.size() > centre + 1 && shown->bytes[centre] > 200 && shown->bytes[centre + 1] < 60;
      }
    }
    // The worker has been joined when this returns, so it adds nothing more to the count checked
    // below.
    feeder.stop();
    server->kill();
    (void)server->wait();
    if (c.picture) {
      EXPECT_GE(published(), enough);
      EXPECT_TRUE(red) << "the stream's red picture, drawn by the engine";
    } else {
      EXPECT_EQ(published(), 0U);
    }
    if (c.tone) {
      // Half of full scale is 20 x log10(0.5), about -6.0 dB; the two bounds leave 1.5 dB on each
      // side.
      EXPECT_GT(loudest, -7.5F) << "a tone at half of full scale";
      EXPECT_LT(loudest, -4.5F);
    } else {
      EXPECT_LT(loudest, -90.0F) << "no sound track: the source stays silent";
    }
  }
}

// Nobody answers: FFmpeg fails, the worker waits, and the stop ends the wait at once.
TEST(NetMediaSource, AStopEndsTheWaitBetweenRuns) {
  Feeder feeder("rtmp://127.0.0.1:" + std::to_string(free_port()) + "/live/none");
  std::this_thread::sleep_for(300ms);
  feeder.stop();
  EXPECT_FALSE(feeder.input->take_picture(0));
}

TEST(NetMediaSource, WaitsGrowWhileRunsFail) {
  // The index is the number of failures. With 1 s the shift stops at 5, so 6 and 7 both give 32;
  // with 5 s, failure 5 would give 80 and is cut to 60.
  const std::uint32_t one[] = {1, 1, 2, 4, 8, 16, 32, 32};
  const std::uint32_t five[] = {5, 5, 10, 20, 40, 60, 60, 60};
  for (std::uint32_t f = 0; f < 8; ++f) {
    EXPECT_EQ(net_media_backoff_s(1, f), one[f]) << f;
    EXPECT_EQ(net_media_backoff_s(5, f), five[f]) << f;
  }
  EXPECT_EQ(net_media_backoff_s(60, 1), 60U);
  EXPECT_EQ(net_media_backoff_s(1, UINT32_MAX), 32U);
  EXPECT_TRUE(names_decoder_failure("[h264 @ 0x1] Failed setup for format vaapi: HWACCEL init failed"));
  EXPECT_FALSE(names_decoder_failure("Connection refused"));
}

// FFmpeg numbers the picture output 0 and the sound output 1 when both are asked;
// it says an output got no stream in its newer form ("[out#1/...") or its older one.
TEST(NetMediaSource, TheNextRunAsksForWhatTheStreamHas) {
  const NetMediaParts both{true, true};
  const NetMediaParts picture{true, false};
  const NetMediaParts sound{false, true};
  struct Case {
    NetMediaParts now;
    std::string_view tail;
    NetMediaParts next;
  };
  // Some rows have less plain results: a tail naming both outputs drops both, so the answer falls
  // back to both; "#10" must not pass for 1; a run with a single output that turns out empty asks
  // for both again; an unrelated or empty tail changes nothing.
  const Case cases[] = {
      {both, "[out#1/f32le @ 0x5581] Output file does not contain any stream\n", picture},
      {both, "Output file #1 does not contain any stream\n", picture},
      {both, "Output file #0 does not contain any stream\n", sound},
      {both, "[out#0/rawvideo @ 0x1] x\n[out#1/f32le @ 0x2] Output file does not contain any stream\n", both},
      {both, "[out#1/f32le @ 0x2] Conversion failed!\n", both},
      {both, "Output file #10 does not contain any stream\n", both},
      {picture, "[out#0/rawvideo @ 0x1] Output file does not contain any stream\n", both},
      {sound, "Output file #0 does not contain any stream\n", both},
      {sound, "udp://127.0.0.1:1: Connection timed out\n", sound},
      {picture, "", picture},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(next_net_media_parts(c.now, c.tail), c.next) << to_text(c.now) << " / " << c.tail;
  }
  EXPECT_EQ(to_text(picture), "Parts { picture: true, sound: false }");
}

// A playlist served over http that points at a local file: FFmpeg, held to the
// protocols of the address, refuses to open it.
TEST(NetMediaSource, APlaylistCannotReachLocalFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("corvalith-netmedia-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto secret = dir / "secret.ts";
  // Makes a playable one-second file, so that a refusal below can't come from a missing or broken
  // one.
  auto made =
      ziroraraz::ChildProcess::start({"/usr/bin/ffmpeg",
                                      {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                       "color=size=64x36:rate=5", "-t", "1", "-f", "mpegts", "-y", secret.string()},
                                      ziroraraz::ChildStream::Null,
                                      ziroraraz::ChildStream::Null,
                                      ziroraraz::ChildStream::Null});
  ASSERT_TRUE(made);
  ASSERT_EQ(made->wait(), 0);
  Listener http;
  ASSERT_NE(http.port, 0);
  // Two ways to a local path: the file protocol by name, and the concat protocol around plain
  // paths.
  const std::vector<std::string> segments = {"file://" + secret.string(),
                                             "concat:" + secret.string() + "|" + secret.string()};
  for (const auto& segment : segments) {
    const std::string body = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + segment + "\n#EXT-X-ENDLIST\n";
    // Takes one connection for each segment. The listener is already open, so FFmpeg may connect
    // before accept4 is reached.
    std::thread server([&] {
      const int c = ::accept4(http.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      char request[4096];
      (void)::read(c, request, sizeof request);
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      (void)!::write(c, reply.data(), reply.size());
      ::close(c);
    });
    auto settings = json::parse_value(R"({"input":"http://127.0.0.1:)" + std::to_string(http.port) + R"(/p.m3u8"})");
    ASSERT_TRUE(settings);
    // Only the picture is asked for, so standard output is where the file's content would show.
    auto args = build_net_media_args(*settings, "", true, false, false, 5s);
    ASSERT_TRUE(args);
    auto ffmpeg = ziroraraz::ChildProcess::start({"/usr/bin/ffmpeg", *args, ziroraraz::ChildStream::Null,
                                                  ziroraraz::ChildStream::Pipe, ziroraraz::ChildStream::Pipe});
    ASSERT_TRUE(ffmpeg);
    auto out = ffmpeg->take_stdout();
    auto err = ffmpeg->take_stderr();
    std::string errors;
    // Error output is drained on its own thread, as the main thread blocks on standard output and
    // a full error pipe would stall FFmpeg.
    std::thread drain([&] {
      std::array<std::uint8_t, 4096> b{};
      for (long n; (n = ziroraraz::read_some(err.get(), b)) > 0;) errors.append(b.begin(), b.begin() + n);
    });
    std::array<std::uint8_t, 4096> picture{};
    EXPECT_EQ(ziroraraz::read_some(out.get(), picture), 0) << segment;  // not one byte of the file's picture
    EXPECT_NE(ffmpeg->wait(), 0);
    drain.join();
    server.join();
    // FFmpeg may name the protocol whitelist or the segment it couldn't open, so either word is
    // enough.
    const bool refused = errors.find("whitelist") != std::string::npos || errors.find("segment") != std::string::npos;
    EXPECT_TRUE(refused) << errors;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::studio
