// A picture or sound that FFmpeg reads from a device: one FFmpeg child writing raw
// pictures or raw float sound to its standard output, a reader thread keeping the
// newest picture (or a bounded run of sound blocks) in a shared state, and a log
// thread keeping FFmpeg's last error line.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "ziroraraz/engine_error.hpp"
#include "ziroraraz/gpu/source_picture.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {

namespace source_output {
struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct Nv12 {
  bool bt709 = true;
  bool full_range = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct Sound {};
}  // namespace source_output
using FfmpegSourceOutput = std::variant<source_output::Rgba, source_output::Nv12, source_output::Sound>;

inline constexpr std::size_t kSourceSoundFloats = 2048;  // 1,024 stereo frames
inline constexpr std::size_t kSourceSoundBlocks = 240;
inline constexpr std::size_t kLastErrorChars = 300;

struct TimedRgba {
  RgbaPicture picture;
  std::uint64_t timestamp_ns = 0;
};
struct TimedNv12 {
  Nv12Picture picture;
  std::uint64_t timestamp_ns = 0;
};
struct TimedSound {
  std::vector<float> samples;
  std::uint64_t timestamp_ns = 0;
};

struct FfmpegSourceShared {
  std::mutex error_lock;
  std::optional<std::string> last_error_line;
  std::mutex rgba_lock;
  std::optional<TimedRgba> latest_rgba;
  std::mutex nv12_lock;
  std::optional<TimedNv12> latest_nv12;
  std::mutex sound_lock;
  std::deque<TimedSound> sound_blocks;
  std::atomic<std::uint64_t> units_read{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};
};

// The bytes of one unit on the pipe: a whole picture, or 2,048 floats.
[[nodiscard]] std::size_t source_unit_bytes(const FfmpegSourceOutput& output);
// The command line after the program: fixed leading options, the input, the output.
[[nodiscard]] std::vector<std::string> ffmpeg_source_args(const std::vector<std::string>& input,
                                                          const FfmpegSourceOutput& output, std::uint32_t rate);

// One running source; dropping it stops FFmpeg and joins both threads.
class FfmpegSource {
 public:
  FfmpegSource() = default;
  FfmpegSource(ChildProcess child, std::vector<std::thread> threads, std::shared_ptr<FfmpegSourceShared> shared);
  FfmpegSource(FfmpegSource&&) noexcept = default;
  FfmpegSource& operator=(FfmpegSource&& o) noexcept;
  FfmpegSource(const FfmpegSource&) = delete;
  FfmpegSource& operator=(const FfmpegSource&) = delete;
  ~FfmpegSource();

  [[nodiscard]] const std::shared_ptr<FfmpegSourceShared>& shared() const { return shared_; }

 private:
  void close();
  ChildProcess child_;
  std::vector<std::thread> threads_;
  std::shared_ptr<FfmpegSourceShared> shared_;
};

[[nodiscard]] EngineResult<FfmpegSource> spawn_ffmpeg_source(const std::filesystem::path& program,
                                                             const std::vector<std::string>& input,
                                                             const FfmpegSourceOutput& output, std::uint32_t rate,
                                                             std::shared_ptr<FfmpegSourceShared> shared);

// Thread bodies, public for the tests that feed them a pipe of their own.
void read_ffmpeg_source_output(int fd, const FfmpegSourceOutput& output, FfmpegSourceShared& shared);
void keep_ffmpeg_source_last_error(int fd, FfmpegSourceShared& shared);
// The last 8,192 bytes of an error stream as text (ill-formed UTF-8 read as U+FFFD),
// trimmed; closes the pipe.
[[nodiscard]] std::string collect_media_source_stderr(UniqueFd err);

[[nodiscard]] std::optional<TimedRgba> take_latest_rgba(FfmpegSourceShared& shared);
[[nodiscard]] std::optional<TimedNv12> take_latest_nv12(FfmpegSourceShared& shared);
// Nothing while the reader runs; once it ended, the last error line (or empty text).
[[nodiscard]] std::optional<std::string> ended_source_error(FfmpegSourceShared& shared);

// NV12 to straight RGBA on the processor; nothing for an odd or empty size or short data.
[[nodiscard]] std::optional<RgbaPicture> nv12_to_rgba(const Nv12Picture& picture);

}  // namespace corvalith::ziroraraz
