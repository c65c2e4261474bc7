// The file a recording goes into: the recording folder joined with a name built
// from a pattern of date, time and picture specifiers (the forms OBS users know, and
// strftime's), its literal text cleaned of what file names can't hold, and a counter
// when the name is taken and overwriting isn't allowed.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvalith::studio {

struct NamingVideoInfo {
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  std::uint32_t output_width = 0;  // the rescaled size, else the canvas's again
  std::uint32_t output_height = 0;
  std::uint32_t fps = 0;
};

struct RecordingNameSettings {
  std::string folder;
  std::string name_pattern = "%CCYY-%MM-%DD %hh-%mm-%ss";
  std::string format = "mp4";
  std::optional<std::pair<std::uint32_t, std::uint32_t>> rescale;
  bool allow_spaces = true;
  bool overwrite = false;
};

// One reading of the clock: the local date and time with its offset from UTC.
struct NamingInstant {
  std::tm local{};
  std::int64_t unix_seconds = 0;
  std::int32_t utc_offset_s = 0;
};
[[nodiscard]] NamingInstant naming_instant_now();

// "mov" for mov and fmov, "mkv" for mkv, flv, hls and ts, else "mp4".
[[nodiscard]] std::string_view recording_extension(std::string_view format);

[[nodiscard]] std::string format_recording_name(std::string_view pattern, std::string_view extension,
                                                bool allow_spaces, const NamingVideoInfo& video,
                                                const NamingInstant& instant);
[[nodiscard]] std::filesystem::path recording_file_name(const NamingVideoInfo& video,
                                                        const RecordingNameSettings& settings);
[[nodiscard]] std::filesystem::path recording_file_name_at(const NamingVideoInfo& video,
                                                           const RecordingNameSettings& settings,
                                                           const NamingInstant& instant);

}  // namespace corvalith::studio
