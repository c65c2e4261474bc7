// FFmpeg encoders as child processes: the FLV reader against FFmpeg's own FLV output,
// and an encoder that dies mid-stream, which is reported with its last words and
// reaped, while the output around it gives up after a few new encoders.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ziroraraz/encode/encode_skips.hpp"
#include "ziroraraz/encode/engine_output.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/encode/video_encoder_open.hpp"
#include "ziroraraz/encode/video_packets.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

// x264 in software at 500 kb/s, as these tests' outputs use it.
VideoEncodeSettings software_video(std::uint32_t width, std::uint32_t height) {
  VideoEncodeSettings v;
  v.width = width;
  v.height = height;
  v.kbps = 500;
  v.software = true;
  return v;
}

TEST(FlvReading, EveryTagOfFfmpegsOwnFlvComesOutWhole) {
  TempDir dir;
  const auto flv = dir / "ffmpeg.flv";
  const auto made = run_command("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30",
                                                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                                                    "-t", "2", "-c:v", "libx264", "-g", "30", "-c:a", "aac", "-f", "flv",
                                                    flv.string()});
  ASSERT_EQ(made.code, 0);

  auto [tx, rx] = make_channel<EncodedPacket>(0);
  UniqueFd fd(::open(flv.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd);
  read_flv_packets(std::move(tx), std::move(fd));
  std::vector<EncodedPacket> tags;
  while (auto t = rx.recv()) tags.push_back(std::move(*t));

  // FFmpeg's own count and times of the same file.
  const auto probe = ffprobe(flv);
  const auto video = static_cast<std::size_t>(number_of(*stream_of(probe, "video"), "nb_read_packets"));
  const auto sound = static_cast<std::size_t>(number_of(*stream_of(probe, "audio"), "nb_read_packets"));
  std::vector<EncodedPacket> video_tags;
  std::size_t sound_tags = 0;
  for (const auto& t : tags) {
    if (t.tag_type == 9) video_tags.push_back(t);
    if (t.tag_type == 8) ++sound_tags;
  }
  ASSERT_EQ(tags.front().tag_type, 18) << "the script data tag leads";
  ASSERT_EQ(video_tags.size(), video + 2) << "and the AVC sequence header and end of sequence";
  EXPECT_EQ(video_tags.front().data.at(1), 0) << "sequence header";
  EXPECT_EQ(video_tags.back().data.at(1), 2) << "end of sequence";
  EXPECT_EQ(sound_tags, sound + 1) << "and one AAC sequence header";
  const auto dts = run_command("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                    "packet=dts_time", "-of", "csv=p=0", flv.string()});
  std::vector<std::uint32_t> want;
  for (std::size_t pos = 0; pos < dts.out.size();) {
    const auto nl = dts.out.find('\n', pos);
    want.push_back(static_cast<std::uint32_t>(std::lround(std::stod(dts.out.substr(pos, nl - pos)) * 1000)));
    pos = nl == std::string::npos ? dts.out.size() : nl + 1;
  }
  ASSERT_EQ(want.size(), video);
  for (std::size_t i = 0; i < video; ++i) EXPECT_EQ(video_tags[i + 1].timestamp_ms, want[i]) << "tag " << i;

  // Into access units: one per picture time, key frames where FFmpeg put them.
  std::deque<std::int64_t> times;
  for (std::size_t i = 0; i < video; ++i) times.push_back(static_cast<std::int64_t>(i) * 33'333);
  std::optional<std::vector<std::uint8_t>> config;
  const auto packets = video_packets_from_flv(std::move(video_tags), times, config);
  ASSERT_EQ(packets.size(), video);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->at(0), 1) << "an AVC decoder configuration record";
  const auto keys = keyframe_positions(flv);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    EXPECT_EQ(packets[i].keyframe, std::ranges::find(keys, static_cast<int>(i)) != keys.end()) << i;
    EXPECT_EQ(packets[i].pts_us, static_cast<std::int64_t>(i) * 33'333);
  }
}

// No child of ours is left as a zombie (waits a little for the reaper thread).
bool no_zombie_children() {
  for (int attempt = 0; attempt < 200; ++attempt) {
    bool zombie = false;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      std::ifstream stat(e.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int ppid = 0;
      if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid() && state == 'Z') {
        zombie = true;
      }
    }
    if (!zombie) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(EncoderProcess, AnEncoderThatDiesMidStreamIsReportedAndReaped) {
  TempDir dir;
  // Sound goes to the real FFmpeg; the picture encoder takes two pictures and dies.
  set_ffmpeg_path(write_script(dir / "ffmpeg", "case \"$*\" in *f32le*) exec /usr/bin/ffmpeg \"$@\";; esac\n"
                                               "head -c 200000 > /dev/null\n"
                                               "echo 'x264 [error]: malloc failed' >&2\nexit 1"));
  const auto v = software_video(320, 180);
  Nv12Scene scene;
  scene.draw(0);

  auto slot = open_output_video_encoder(v);
  ASSERT_TRUE(slot) << engine_error_text(slot.error());
  std::optional<EngineError> error;
  for (int i = 0; i < 400 && !error; ++i) {
    auto r = encode_output_frame(*slot, scene.picture(), i * 33'333);
    if (!r) error = r.error();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(engine_error_text(*error), "FFmpeg stopped encoding: x264 [error]: malloc failed");
  EXPECT_TRUE(ffmpeg_exited(slot->encoder->main));

  // The output around such an encoder waits a second before making it again (giving
  // up takes five failures in five minutes: output_failures_test); meanwhile its
  // pictures are left out and nothing has failed for good.
  auto pipeline = new_output_pipeline(v, {}, std::nullopt, 0);
  ASSERT_TRUE(pipeline);
  auto output = RunningOutput::start(std::move(*pipeline), {});
  ASSERT_TRUE(output);
  Nv12Frame frame{scene.y, scene.uv, 320, 180};
  const auto skipped_before = encode_skipped_count();
  for (int i = 0; i < 300; ++i) {
    (*output)->offer_picture(frame, 1'000'000'000ULL + i * 33'333'333ULL);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT((*output)->pictures_left_out(), 0U);
  EXPECT_GE(encode_skipped_count() - skipped_before, (*output)->pictures_left_out())
      << "the frame's loss causes see every picture left out";
  EXPECT_EQ((*output)->failure_text(), std::nullopt);
  (void)(*output)->finish();
  output->reset();
  slot->encoder.reset();
  EXPECT_TRUE(no_zombie_children());
  set_ffmpeg_path("/usr/bin/ffmpeg");
}

TEST(EncoderProcess, AnEncoderThatFallsBehindSaysHowSlowItIs) {
  TempDir dir;
  // The picture "encoder" takes its first 20 pictures of 640x360 in at one every 100 ms
  // (a third of 30 fps), then the rest at once.
  set_ffmpeg_path(write_script(dir / "ffmpeg", "case \"$*\" in *f32le*) exec /usr/bin/ffmpeg \"$@\";; esac\n"
                                               "n=0\nwhile [ \"$(head -c 345600 | wc -c)\" -gt 0 ]; do\n"
                                               "  n=$((n + 1)); [ $n -lt 20 ] && sleep 0.1\ndone"));
  const auto v = software_video(640, 360);
  auto pipeline = new_output_pipeline(v, {}, std::nullopt, 0);
  ASSERT_TRUE(pipeline) << engine_error_text(pipeline.error());
  auto output = RunningOutput::start(std::move(*pipeline), {});
  ASSERT_TRUE(output);
  Nv12Frame frame{std::vector<std::uint8_t>(640 * 360, 16), std::vector<std::uint8_t>(640 * 180, 128), 640, 360};
  for (int i = 0; i < 30; ++i) {
    (*output)->offer_picture(frame, 1'000'000'000ULL + i * 33'333'333ULL);
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
  EXPECT_GT((*output)->last_encode_ms(), 50.0F) << "its pace, where handing it a picture takes no time";
  EXPECT_TRUE((*output)->finish());
  set_ffmpeg_path("/usr/bin/ffmpeg");
}

TEST(EncoderProcess, SoundThatComesBeforeTheFirstPictureIsKeptForIt) {
  TempDir dir;
  const auto path = dir / "early.mkv";
  auto pipeline = new_output_pipeline(software_video(320, 180), {}, path.string(), 0);
  ASSERT_TRUE(pipeline) << engine_error_text(pipeline.error());
  auto output = RunningOutput::start(std::move(*pipeline), {});
  ASSERT_TRUE(output);
  constexpr std::uint64_t kStart = 1'000'000'000ULL;
  constexpr std::uint64_t kBlockNs = 1024ULL * 1'000'000'000ULL / 48000;
  const std::vector<float> block(2 * 1024, 0.25F);
  auto sound_at = [&](std::uint64_t k) { (*output)->offer_sound(0, block, kStart - 10'000'000 + k * kBlockNs); };
  // The mix runs ahead of the card: 100 ms of sound reach the output before the first
  // picture does.
  std::uint64_t k = 0;
  for (; k < 5; ++k) sound_at(k);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Nv12Frame frame{std::vector<std::uint8_t>(320 * 180, 16), std::vector<std::uint8_t>(320 * 90, 128), 320, 180};
  for (std::uint64_t i = 0; i < 30; ++i) {
    const auto t = kStart + i * 33'333'333ULL;
    (*output)->offer_picture(frame, t);
    for (; kStart - 10'000'000 + k * kBlockNs < t + 33'333'333ULL; ++k) sound_at(k);
  }
  ASSERT_TRUE((*output)->finish());
  const auto probe = ffprobe(path);
  const auto* v = stream_of(probe, "video");
  const auto* a = stream_of(probe, "audio");
  ASSERT_TRUE(v && a) << json::value_to_text(probe);
  EXPECT_NEAR(number_of(*a, "start_time"), number_of(*v, "start_time"), 0.022) << "within one block of the picture";
}

}  // namespace
}  // namespace corvalith::ziroraraz
