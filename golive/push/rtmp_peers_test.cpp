// Publishing a 10 s clip to real RTMP servers, as fast as they take it, (FFmpeg listening, nginx with
// its RTMP module, and nginx's TLS front for RTMPS) and reading with ffprobe
// what they received.
#include <gtest/gtest.h>

#include <thread>

#include "base/async/runtime.hpp"
#include "golive/push/test_publisher.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/nginx_rtmp.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The tags of the generated clip and the frame counts that ffprobe's totals are held against.
struct Clip {
  std::vector<testing::FileTag> tags;
  long video = 0;
  long audio = 0;
};

const Clip& clip() {
  // Built on the first call and kept for the whole process, so the publisher and the checks count
  // the very same tags.
  static const Clip c = [] {
    Clip out;
    out.tags = testing::read_flv_tags(testing::make_test_clip(testing::kPeerClip));
    for (const auto& t : out.tags) {
      // In H.264 and AAC tags the second body byte is 0 for the decoder's setup data and 1 for
      // coded media. Counting only 1 leaves out the setup tags, which no probe reports as frames.
      if (t.type == 9 && t.body.size() > 1 && t.body[1] == 1) ++out.video;
      if (t.type == 8 && t.body.size() > 1 && t.body[1] == 1) ++out.audio;
    }
    return out;
  }();
  return c;
}

// Connects, sends metadata, then every audio and video tag in file order without pacing, and ends
// the stream. The first failure before the end comes back as its sentence.
async::Task<std::expected<void, std::string>> publish_clip(RtmpTarget target, std::string key) {
  auto c = co_await testing::publish_to(std::move(target), std::move(key));
  if (!c) co_return std::unexpected(c.error());
  const StreamMetadata record{.width = testing::kPeerClip.width, .height = testing::kPeerClip.height,
                              .frame_rate = testing::kPeerClip.fps, .encoder = "test"};
  rtmp::ClientResult metadata = c->session.publish_metadata(record);
  auto send_metadata = send_session_result(*c, std::move(metadata));
  auto meta = co_await std::move(send_metadata);
  if (!meta) co_return std::unexpected(describe_push_failure(meta.error()));
  for (const auto& t : clip().tags) {
    // The file's own script tag is skipped because the metadata went out above, and send_tag would
    // send type 18 as audio.
    if (t.type == 18) continue;
    auto sent = co_await testing::send_tag(*c, t.type, t.timestamp, t.body);
    if (!sent) co_return std::unexpected(describe_push_failure(sent.error()));
  }
  // The outcome of this last send is dropped: all the media has been handed over by then, and the
  // recording shows whether it arrived.
  rtmp::ClientResult finish = c->session.finish_publishing();
  auto send_finish = send_session_result(*c, std::move(finish));
  (void)co_await std::move(send_finish);
  co_await close_push_stream(std::move(c->stream));
  co_return std::expected<void, std::string>{};
}

// Video frames must match exactly, while audio may differ by two frames and the duration by 0.2 s.
void expect_clip(const fs::path& file) {
  const auto probe = testing::ffprobe(file);
  EXPECT_EQ(probe.codec("video"), "h264") << file;
  EXPECT_EQ(probe.codec("audio"), "aac") << file;
  const auto* v = probe.stream("video");
  // Guards the dereferences below. It leaves only this helper, so the calling test carries on.
  ASSERT_TRUE(v) << file;
  EXPECT_EQ((*v)["width"].get<int>(), testing::kPeerClip.width);
  EXPECT_EQ((*v)["height"].get<int>(), testing::kPeerClip.height);
  EXPECT_EQ(probe.frames("video"), clip().video);
  EXPECT_NEAR(static_cast<double>(probe.frames("audio")), static_cast<double>(clip().audio), 2.0);
  EXPECT_NEAR(probe.duration(), testing::kPeerClip.seconds, 0.2);
}

class RtmpPeers : public ::testing::Test {
 protected:
  // Unwraps two layers: the outer error means the task itself didn't finish, the inner one is
  // publish_clip's own text.
  std::expected<void, std::string> publish(const std::string& url, const std::string& key) {
    auto target = parse_rtmp_server_url(url);
    if (!target) return std::unexpected(std::string(rtmp_url_error_text(target.error())));
    auto got = async::block_on(runtime_.executor(), publish_clip(*target, key));
    if (!got) return std::unexpected(got.error().message);
    return *got;
  }
  async::Runtime runtime_{{.workers = 2}};
  testing::TempFolder temp_{"rtmp-peers"};
  // Initialised from temp_, so it has to stay declared after it.
  const fs::path& dir_ = temp_.path();
};

TEST_F(RtmpPeers, FfmpegListeningReceivesTheWholeClip) {
  ASSERT_FALSE(clip().tags.empty());
  const auto port = testing::free_port();
  const fs::path out = dir_ / "got.flv";
  // FFmpeg is the server here. Its path ends in the key, which publish passes apart from the URL,
  // and copying the streams without encoding keeps the frame counts comparable.
  testing::Peer ffmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-listen", "1", "-i",
                        "rtmp://127.0.0.1:" + std::to_string(port) + "/live/secret", "-c", "copy", "-f", "flv",
                        out.string()},
                       dir_ / "ffmpeg.log");
  ASSERT_TRUE(testing::wait_for_listen_socket(port));
  const auto sent = publish("rtmp://127.0.0.1:" + std::to_string(port) + "/live", "secret");
  ASSERT_TRUE(sent) << sent.error();
  // FFmpeg exits by itself once the publisher has gone. Reading the file before that could find it
  // unfinished.
  EXPECT_EQ(ffmpeg.wait_exit(10s), 0);
  expect_clip(out);
}

TEST_F(RtmpPeers, NginxRecordsWhatIsPublishedOverRtmpAndRtmps) {
  ASSERT_FALSE(clip().tags.empty());
  testing::Nginx nginx(dir_);
  ASSERT_TRUE(nginx.up()) << testing::command_output("cat '" + (dir_ / "error.log").string() + "'");
  auto plain = publish("rtmp://127.0.0.1:" + std::to_string(nginx.rtmp_port) + "/app", "plain");
  ASSERT_TRUE(plain) << plain.error();

  // The test's certificate is the only root that is trusted here.
  const std::string cert = (dir_ / "cert.pem").string();
  ::setenv("SSL_CERT_FILE", cert.c_str(), 1);
  auto secure = publish("rtmps://localhost:" + std::to_string(nginx.tls_port) + "/app", "secure");
  // Same root certificate and port as the publish before, with only the host changed, so the
  // failure can only be about the name.
  auto wrong_name = publish("rtmps://127.0.0.1:" + std::to_string(nginx.tls_port) + "/app", "other");
  ::unsetenv("SSL_CERT_FILE");
  auto untrusted = publish("rtmps://localhost:" + std::to_string(nginx.tls_port) + "/app", "other");
  // The outcomes are checked only now because a failing ASSERT returns at once, which would have
  // left SSL_CERT_FILE set for later tests.
  ASSERT_TRUE(secure) << secure.error();
  ASSERT_FALSE(wrong_name);
  EXPECT_EQ(wrong_name.error(), "The secure connection to 127.0.0.1 failed.") << "the name is checked";
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error(), "The secure connection to localhost failed.") << "so is the chain";
  std::this_thread::sleep_for(300ms);  // nginx closes its recordings as the streams end
  nginx.peer.stop();
  expect_clip(nginx.recording("plain"));
  expect_clip(nginx.recording("secure"));
}

}  // namespace
}  // namespace corvalith::golive
