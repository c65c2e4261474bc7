// The recording's sound bitrate: the settings' sound bitrate, held to 64..320 kbit/s,
// is what a real engine writes into the file, as the sizes of its sound packets show.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "studio/host/outputs/recording_tasks.hpp"
#include "studio/host/testing/studio_on_folder.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A clip of noise apart in each channel, which keeps the AAC encoder at its bitrate.
struct OpenStudio : testing::StudioOnFolder {
  // Built from the base's folder, which exists by now because a base is constructed before the
  // members.
  fs::path recordings = data.path() / "recordings";

  // Makes the clip first and then opens a Studio whose only source plays it, with the given sound
  // bitrate in its settings as it stands, out of range or not.
  explicit OpenStudio(std::uint32_t audio_kbps) {
    const auto clip = data.path() / "noise.mkv";
    // Five seconds of black at 30 pictures a second, with two noise sources merged into one stereo
    // track. The seeds differ so that the channels do too. FFV1 and float PCM lose nothing, so the
    // recording's encoder gets the noise at full detail.
    const auto made = ziroraraz::testing::run_command("/usr/bin/ffmpeg", {"-hide_banner",
                                                                          "-loglevel",
                                                                          "error",
                                                                          "-y",
                                                                          "-f",
                                                                          "lavfi",
                                                                          "-i",
                                                                          "color=black:s=160x90:r=30:d=5",
                                                                          "-f",
                                                                          "lavfi",
                                                                          "-i",
                                                                          "anoisesrc=a=0.4:r=48000:d=5:seed=1",
                                                                          "-f",
                                                                          "lavfi",
                                                                          "-i",
                                                                          "anoisesrc=a=0.4:r=48000:d=5:seed=2",
                                                                          "-filter_complex",
                                                                          "[1][2]amerge=inputs=2[a]",
                                                                          "-map",
                                                                          "0:v",
                                                                          "-map",
                                                                          "[a]",
                                                                          "-c:v",
                                                                          "ffv1",
                                                                          "-c:a",
                                                                          "pcm_f32le",
                                                                          clip.string()});
    // An EXPECT, since GoogleTest's ASSERT macros return from the function and can't be used in a
    // constructor.
    EXPECT_EQ(made.code, 0);
    // fmt reads doubled braces as literal ones, and the single pairs take the clip's path, the
    // bitrate and the folder. The clip loops, so the sound goes on should the recording outlast
    // its five seconds.
    open(fmt::format(
             R"({{"current_program_scene":"Main","current_scene":"Main","sources":[
  {{"id":"ffmpeg_source","versioned_id":"ffmpeg_source","name":"Clip","settings":{{"local_file":"{}","looping":true}}}},
  {{"id":"scene","versioned_id":"scene","name":"Main","settings":{{"id_counter":1,"items":[{{"name":"Clip","id":1}}]}}}}]}})",
             clip.string()),
         fmt::format(R"({{"width":160,"height":90,"fps":30,"record_format":"mkv","record_remux":false,)"
                     R"("audio_kbps":{},"record_folder":"{}"}})",
                     audio_kbps, recordings.string()));
  }

  // Records until the status counts `frames` pictures, then stops and gives the file named at the
  // start; none when the start is refused.
  std::optional<fs::path> record(std::uint32_t frames) {
    auto started = start_recording(state);
    // error() may be read only when there is no value, hence the choice before printing it.
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (!started) return std::nullopt;
    const fs::path file = (*started)["file"].get<std::string>();
    // At most 600 waits of 50 ms, about 30 seconds, so a stalled engine ends in a failed check and
    // not in a hang.
    for (int i = 0; i < 600 && recording_status(state)["frames"].get<std::uint32_t>() < frames; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    // Fails when the wait ran out, but goes on, so the recording is stopped either way.
    EXPECT_GE(recording_status(state)["frames"].get<std::uint32_t>(), frames);
    (void)stop_recording(state);
    return file;
  }
};

// The sound's bitrate from its packets' median size (AAC frames of 1024 samples at
// 48 kHz): a loaded machine can let the mix fill a gap with silence, whose few
// small packets would pull a mean down.
double sound_kbps(const fs::path& file) {
  // Prints nothing but the packet sizes of the first sound track, one to a line.
  const auto sizes = ziroraraz::testing::run_command(
      "/usr/bin/ffprobe",
      {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=size", "-of", "csv=p=0", file.string()});
  std::istringstream lines(sizes.out);
  std::vector<double> bytes;
  for (std::string line; std::getline(lines, line);) {
    // std::stod throws on an empty string, so blank lines are passed over.
    if (!line.empty()) bytes.push_back(std::stod(line));
  }
  // There is no middle element to read without packets; the 0 then falls under the test's lower
  // bound.
  if (bytes.empty()) return 0;
  // Only the middle element has to be in its place, so a full sort isn't needed. With an even
  // count this is the upper of the two middle ones.
  std::ranges::nth_element(bytes, bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  // A packet of 256 bytes is 2.048 kbit, and 48000 / 1024 = 46.875 packets a second make that 96
  // kbit/s.
  return bytes[bytes.size() / 2] * 8 / 1000 * 48000 / 1024;
}

TEST(RecordingSound, TheRecordingsSoundIsWrittenAtTheSettingsBitrateHeldTo64Through320) {
  struct Case {
    std::uint32_t settings;
    double want;
  };
  // One bitrate inside the range, one under it and one over it.
  const Case cases[] = {{96, 96}, {48, 64}, {500, 320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    OpenStudio studio(c.settings);
    // 90 pictures at 30 a second are 3 seconds, about 140 sound packets, plenty for a median.
    const auto file = studio.record(90);
    ASSERT_TRUE(file);
    const auto got = sound_kbps(*file);
    // The 15 percent either way still tells a held bitrate from an unheld one: for 64 the lower
    // bound is 54.4, above the 48 asked for, and for 320 the upper one is 368, far below 500.
    EXPECT_GT(got, c.want * 0.85) << "written at " << got << " kbit/s";
    EXPECT_LT(got, c.want * 1.15) << "written at " << got << " kbit/s";
  }
}

}  // namespace
}  // namespace corvalith::studio
