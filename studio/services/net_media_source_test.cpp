#include "studio/services/net_media_source.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "studio/services/net_media_args.hpp"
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

std::uint16_t free_port() { return Listener().port; }

struct Feeder {
  NetMediaJob job;
  std::shared_ptr<ziroraraz::ExternalFeed> input = std::make_shared<ziroraraz::ExternalFeed>();
  std::thread thread;
  explicit Feeder(std::string_view address) {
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
    job.stop->store(true);
    job.wake->notify();
    std::function<void()> end;
    {
      std::lock_guard lock(job.child->lock);
      job.child->stopped = true;
      end = std::move(job.child->end_child);
    }
    if (end) end();
    thread.join();
  }
};

TEST(NetMediaSource, PicturesFromAnHttpStreamReachTheEngineInput) {
  const auto port = free_port();
  const auto address = "http://127.0.0.1:" + std::to_string(port) + "/live.ts";
  auto server = ziroraraz::ChildProcess::start(
      {"/usr/bin/ffmpeg",
       {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i", "color=c=red:size=320x180:rate=15", "-t",
        "30", "-f", "mpegts", "-listen", "1", address},
       ziroraraz::ChildStream::Null, ziroraraz::ChildStream::Null, ziroraraz::ChildStream::Null});
  ASSERT_TRUE(server) << server.error();
  Feeder feeder(address);
  std::optional<ziroraraz::SourcePicture> got;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!got && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    got = feeder.input->take_picture(0);
  }
  feeder.stop();
  ASSERT_TRUE(got);
  const auto* rgba = std::get_if<ziroraraz::RgbaPicture>(&*got);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->width, 1280U);
  EXPECT_EQ(rgba->height, 720U);
  const auto centre = (360U * 1280U + 640U) * 4U;
  EXPECT_GT((*rgba->bytes)[centre], 200);      // red
  EXPECT_LT((*rgba->bytes)[centre + 1], 60);   // no green
  EXPECT_EQ((*rgba->bytes)[centre + 3], 255);  // opaque
}

// Nobody answers: FFmpeg fails, the worker waits, and the stop ends the wait at once.
TEST(NetMediaSource, AStopEndsTheWaitBetweenRuns) {
  Feeder feeder("rtmp://127.0.0.1:" + std::to_string(free_port()) + "/live/none");
  std::this_thread::sleep_for(300ms);
  feeder.stop();
  EXPECT_FALSE(feeder.input->take_picture(0));
}

TEST(NetMediaSource, WaitsGrowWhileRunsFail) {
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

// A playlist served over http that points at a local file: FFmpeg, held to the
// protocols of the address, refuses to open it.
TEST(NetMediaSource, APlaylistCannotReachLocalFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("corvalith-netmedia-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto secret = dir / "secret.ts";
  auto made = ziroraraz::ChildProcess::start({"/usr/bin/ffmpeg",
                                              {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                               "color=size=64x36:rate=5", "-t", "1", "-f", "mpegts", "-y",
                                               secret.string()},
                                              ziroraraz::ChildStream::Null, ziroraraz::ChildStream::Null,
                                              ziroraraz::ChildStream::Null});
  ASSERT_TRUE(made);
  ASSERT_EQ(made->wait(), 0);
  Listener http;
  ASSERT_NE(http.port, 0);
  const std::vector<std::string> segments = {"file://" + secret.string(),
                                             "concat:" + secret.string() + "|" + secret.string()};
  for (const auto& segment : segments) {
    const std::string body = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + segment + "\n#EXT-X-ENDLIST\n";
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
    auto args = build_net_media_args(*settings, "", true, false, false, 5s);
    ASSERT_TRUE(args);
    auto ffmpeg = ziroraraz::ChildProcess::start({"/usr/bin/ffmpeg", *args, ziroraraz::ChildStream::Null,
                                                  ziroraraz::ChildStream::Pipe, ziroraraz::ChildStream::Pipe});
    ASSERT_TRUE(ffmpeg);
    auto out = ffmpeg->take_stdout();
    auto err = ffmpeg->take_stderr();
    std::string errors;
    std::thread drain([&] {
      std::array<std::uint8_t, 4096> b{};
      for (long n; (n = ziroraraz::read_some(err.get(), b)) > 0;) errors.append(b.begin(), b.begin() + n);
    });
    std::array<std::uint8_t, 4096> picture{};
    EXPECT_EQ(ziroraraz::read_some(out.get(), picture), 0) << segment;  // not one byte of the file's picture
    EXPECT_NE(ffmpeg->wait(), 0);
    drain.join();
    server.join();
    const bool refused = errors.find("whitelist") != std::string::npos || errors.find("segment") != std::string::npos;
    EXPECT_TRUE(refused) << errors;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::studio
