// The recording's own picture size, bitrate and quality: a recording with a size and
// a bitrate of its own is written at them by a real engine, as ffprobe reads the file,
// and not at the canvas's size or the stream's bitrate; one at a fixed quality is
// encoded at that quality, as x264 notes in the file.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/outputs/output_facts.hpp"
#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/testing/studio_on_folder.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A moving picture the canvas's size, so the encoder has something to spend its
// bitrate on.
std::string collection(const fs::path& clip) {
  return fmt::format(
      R"({{"current_program_scene":"Main","current_scene":"Main","sources":[
  {{"id":"ffmpeg_source","versioned_id":"ffmpeg_source","name":"Clip","settings":{{"local_file":"{}","looping":true}}}},
  {{"id":"scene","versioned_id":"scene","name":"Main","settings":{{"id_counter":1,"items":[{{"name":"Clip","id":1}}]}}}}]}})",
      clip.string());
}

struct OpenStudio : testing::StudioOnFolder {
  fs::path recordings = data.path() / "recordings";

  explicit OpenStudio(std::string_view settings) {
    const auto clip = data.path() / "clip.mkv";
    const auto made = ziroraraz::testing::run_command("/usr/bin/ffmpeg",
                                                      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                       "testsrc2=s=320x180:r=30:d=10", "-c:v", "ffv1", clip.string()});
    EXPECT_EQ(made.code, 0);
    open(collection(clip), R"({"width":320,"height":180,"fps":30,"record_format":"mkv",)"
                           R"("record_remux":false,"video_kbps":1200,)" +
                               std::string(settings) + R"("record_folder":")" + recordings.string() + "\"}");
  }

  // Records until the engine counted `frames` pictures, then stops; the file.
  std::optional<fs::path> record(std::uint32_t frames) {
    auto started = start_recording(state);
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (!started) return std::nullopt;
    const fs::path file = (*started)["file"].get<std::string>();
    for (int i = 0; i < 600 && recording_status(state)["frames"].get<std::uint32_t>() < frames; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(recording_status(state)["frames"].get<std::uint32_t>(), frames);
    (void)stop_recording(state);
    return file;
  }
};

struct Written {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double video_kbps = 0;  // the video packets' bits over the file's length
};

Written written(const fs::path& file) {
  const auto probe = ziroraraz::testing::ffprobe(file);
  const auto* video = ziroraraz::testing::stream_of(probe, "video");
  if (video == nullptr || !probe.contains("format")) return {};
  const auto sizes = ziroraraz::testing::run_command(
      "/usr/bin/ffprobe",
      {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size", "-of", "csv=p=0", file.string()});
  std::istringstream lines(sizes.out);
  double bytes = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) bytes += std::stod(line);
  }
  const double seconds = ziroraraz::testing::number_of(probe["format"], "duration");
  return {static_cast<std::uint32_t>(ziroraraz::testing::number_of(*video, "width")),
          static_cast<std::uint32_t>(ziroraraz::testing::number_of(*video, "height")),
          seconds > 0 ? bytes * 8 / 1000 / seconds : 0};
}

TEST(RecordingPicture, TheRecordingIsWrittenAtItsOwnSizeAndBitrate) {
  struct Case {
    std::string settings;
    std::uint32_t want_width;
    std::uint32_t want_height;
    double want_kbps;
  };
  // The stream would go out at 1200 kbit/s and, scaled, at 256x144.
  const Case cases[] = {
      {R"("record_quality":"custom","record_kbps":500,"record_scale":[160,90],"scale":[256,144],)", 160, 90, 500},
      {R"("record_quality":"custom","record_kbps":3000,"scale":[256,144],)", 320, 180, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    base::testing::LogCapture log("corvalith::studio");
    OpenStudio studio(c.settings);
    const auto file = studio.record(120);
    ASSERT_TRUE(file);
    const auto got = written(*file);
    EXPECT_EQ(got.width, c.want_width);
    EXPECT_EQ(got.height, c.want_height);
    EXPECT_GT(got.video_kbps, c.want_kbps * 0.6);
    EXPECT_LT(got.video_kbps, c.want_kbps * 1.4);
    EXPECT_TRUE(log.contains(fmt::format("Corvalith's own engine draws codec=H.264 kbps={} recording=true",
                                         static_cast<std::uint32_t>(c.want_kbps))));
  }
}

bool has(const std::vector<std::string>& words, std::string_view word) { return std::ranges::count(words, word) > 0; }

TEST(RecordingPicture, TheFixedQualitiesEncodeAtTheirLevelAndNotAtTheStreamsBitrate) {
  struct Case {
    std::string quality;
    std::vector<std::string> options;
  };
  // The stream would go out at 1200 kbit/s, by the card's encoder when there is one.
  const Case cases[] = {
      {"lossless", {"rc=cqp", "qp=0"}}, {"high", {"rc=crf", "crf=16.0"}}, {"balanced", {"rc=crf", "crf=22.0"}}};
  std::map<std::string, Written> got;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    OpenStudio studio(R"("record_quality":")" + c.quality + R"(",)");
    const auto file = studio.record(120);
    ASSERT_TRUE(file);
    const auto options = ziroraraz::testing::x264_options(*file);
    for (const auto& want : c.options)
      EXPECT_TRUE(has(options, want)) << want << " in " << ::testing::PrintToString(options);
    EXPECT_FALSE(has(options, "bitrate=1200")) << "the stream's bitrate";
    got[c.quality] = written(*file);
    EXPECT_EQ(got[c.quality].width, 320U);
  }
  // Each level keeps more of the same moving picture than the next.
  EXPECT_GT(got["lossless"].video_kbps, got["high"].video_kbps * 1.2);
  EXPECT_GT(got["high"].video_kbps, got["balanced"].video_kbps * 1.2)
      << got["lossless"].video_kbps << " " << got["high"].video_kbps << " " << got["balanced"].video_kbps;
}

}  // namespace
}  // namespace corvalith::studio
