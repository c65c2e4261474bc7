// The two FFmpeg command lines of a vertical clip: the sampler that hands the
// follow analysis small frames of the clip, and the encode of the 1080x1920
// copy, either the whole picture over a blurred copy of itself or a crop that
// follows the subject, with subtitles burnt in when a file is given.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::engine {

inline constexpr std::size_t kSampleWidth = 320;
inline constexpr std::size_t kSampleHeight = 180;
inline constexpr std::size_t kSampleFrameBytes = kSampleWidth * kSampleHeight * 4;  // RGBA
inline constexpr std::size_t kSampleFramesMax = 600;
inline constexpr std::string_view kSubtitleStyle =
    "FontName=Helvetica,Fontsize=12,Bold=1,PrimaryColour=&H00FFFFFF,OutlineColour=&H00000000,BorderStyle=1,"
    "Outline=2,Shadow=0,Alignment=2,MarginV=55,MarginL=20,MarginR=20";

// Two frames a second squeezed to 320x180 RGBA on standard output, at most 600.
[[nodiscard]] std::vector<std::string> frame_sample_args(const std::filesystem::path& source);

// `subtitles` is a name FFmpeg opens from its own folder; `crop_x` an expression
// in t giving the crop's centre as a fraction of the width.
[[nodiscard]] std::vector<std::string> vertical_clip_args(const std::filesystem::path& source,
                                                          const std::filesystem::path& output,
                                                          const std::optional<std::string>& subtitles,
                                                          const std::optional<std::string>& crop_x);

}  // namespace corvalith::engine
