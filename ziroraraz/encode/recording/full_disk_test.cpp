// A disk that fills up mid-recording: the writer stops at the failed write, the file is
// cut back to its last complete fragment or cluster, and what is left plays to its end.
// The packets are FFmpeg's own H.264 and AAC, read from an FLV file it wrote.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/encode/recording/recording_errors.hpp"
#include "ziroraraz/encode/video_packets.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

// Writes until `room` bytes are on the disk, then answers ENOSPC.
class FillingDisk final : public FileCalls {
 public:
  explicit FillingDisk(std::uint64_t room) : room_(room) {}
  ssize_t write(int fd, const void* data, std::size_t size) override {
    // A write that would pass the limit is refused whole, with nothing of it stored: with 10 bytes
    // of room left, a write of 11 fails and a later one of 10 still goes through.
    if (written_ + size > room_) {
      errno = ENOSPC;
      return -1;
    }
    const auto n = FileCalls::write(fd, data, size);
    // Bytes are added up over the whole run, so rewriting an earlier part of the file uses up room
    // again.
    if (n > 0) written_ += static_cast<std::uint64_t>(n);
    return n;
  }

 private:
  std::uint64_t room_;
  std::uint64_t written_ = 0;
};

struct Media {
  std::vector<std::uint8_t> avcc;
  std::vector<VideoPacket> video;
  std::vector<AacFrame> sound;
  // Payload bytes of sound and video together, without the decoder config or any container
  // overhead; the test derives its disk size from this.
  std::uint64_t bytes = 0;
};

// Six seconds at 30 pictures a second give 180 frames, and -g 30 sets the length of a group; the
// counts checked in the test depend on these arguments.
Media ffmpeg_media(const TempDir& dir) {
  const auto flv = dir / "source.flv";
  const auto made = run_command("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30",
                                                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t",
                                                    "6", "-c:v", "libx264", "-g", "30", "-c:a", "aac", "-ac", "2",
                                                    "-f", "flv", flv.string()});
  EXPECT_EQ(made.code, 0);
  auto [tx, rx] = make_channel<EncodedPacket>(0);
  read_flv_packets(std::move(tx), UniqueFd(::open(flv.c_str(), O_RDONLY | O_CLOEXEC)));
  Media m;
  std::vector<EncodedPacket> video_tags;
  while (auto t = rx.recv()) {
    if (t->tag_type == 9) video_tags.push_back(std::move(*t));
    // The second byte of an FLV AAC tag is 1 for raw sound and 0 for the sequence header, so the
    // header is skipped and the two leading bytes are cut from each frame.
    if (t->tag_type == 8 && t->data.size() > 2 && t->data[1] == 1) {
      m.sound.push_back(AacFrame{{t->data.begin() + 2, t->data.end()}, std::int64_t{t->timestamp_ms} * 1000});
      m.bytes += t->data.size() - 2;
    }
  }
  // FLV times are whole milliseconds, so the frame times are supplied separately in microseconds:
  // 0, 33333, 66666 and so on, one for each of the 180 frames.
  std::deque<std::int64_t> times;
  for (int i = 0; i < 180; ++i) times.push_back(std::int64_t{i} * 1'000'000 / 30);
  std::optional<std::vector<std::uint8_t>> config;
  m.video = video_packets_from_flv(std::move(video_tags), times, config);
  m.avcc = config.value_or(std::vector<std::uint8_t>{});
  for (const auto& v : m.video) m.bytes += v.payload.size();
  return m;
}

TEST(FullDisk, TheRecordingIsCutBackToWhatPlays) {
  TempDir dir;
  const auto media = ffmpeg_media(dir);
  ASSERT_EQ(media.video.size(), 180U);
  for (const char* name : {"full.mp4", "full.mkv"}) {
    const auto path = dir / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Room for six tenths of the payload makes a write fail partway through the media. Each
    // container gets a fresh disk, because the count of written bytes is not reset.
    RecordingFile file(fd, std::make_shared<FillingDisk>(media.bytes * 6 / 10));
    SoundTrackConfig sound;
    sound.audio_specific_config = aac_audio_specific_config(48000, 2);
    auto writer = open_recording_writer(std::move(file), container_kind_for_path(path),
                                        VideoTrackConfig{media.avcc, 320, 180, false}, {sound});
    ASSERT_TRUE(writer);
    std::optional<IoError> failed;
    std::size_t s = 0;
    for (const auto& v : media.video) {
      // Sound follows once the video has reached its time, so both tracks advance together; the
      // first failed write of either kind ends both loops and keeps its error.
      auto ok = write_video_packet(*writer, v);
      while (ok && s < media.sound.size() && media.sound[s].pts_us <= v.pts_us) ok = write_sound_packet(*writer, 0, media.sound[s++]);
      if (!ok) {
        failed = ok.error();
        break;
      }
    }
    ASSERT_TRUE(failed) << name << ": the disk never filled";
    // Stopping takes over the writer and cuts the file, so the size and the probe below have to be
    // read after it.
    const auto text = stop_recording_after_error(std::move(*writer), *failed);
    EXPECT_EQ(text.reason, "the disk is full");
    EXPECT_NE(text.detail.find("What was recorded until now is saved and plays."), std::string::npos);
    EXPECT_EQ(text.kept_bytes, std::filesystem::file_size(path)) << name;

    const auto probe = ffprobe(path);
    const auto* v = stream_of(probe, "video");
    ASSERT_TRUE(v) << name << " " << json::value_to_text(probe);
    const auto frames = static_cast<int>(number_of(*v, "nb_read_packets"));
    EXPECT_GE(frames, 30) << name;
    EXPECT_LT(frames, 180) << name;
    // A cut inside a group would leave a count such as 75, where 60 or 90 are whole groups.
    EXPECT_EQ(frames % 30, 0) << name << ": whole groups of pictures only";
    // With -xerror ffmpeg exits with a failure code on an error, so code 0 means that the
    // shortened file was read to its end.
    const auto decoded = run_command("/usr/bin/ffmpeg", {"-v", "error", "-xerror", "-i", path.string(), "-f", "null", "-"});
    EXPECT_EQ(decoded.code, 0) << name;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
