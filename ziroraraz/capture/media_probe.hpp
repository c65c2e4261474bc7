// What FFmpeg says an input holds, read from the stream description it prints on its
// error output: duration, picture size, rate, colour facts, alpha, sound. Shared by
// media files and capture devices.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziroraraz/capture/short_ffmpeg_runs.hpp"

namespace corvalith::ziroraraz {

enum class ProbeKind : std::uint8_t { NoVideo = 0, Video = 1, Nothing = 2 };
enum class ColourMatrix : std::uint8_t { Bt601 = 0, Bt709 = 1, Unknown = 2 };

struct ProbeInfo {
  std::optional<std::string> decoder;  // "libvpx" / "libvpx-vp9" for VP8 / VP9 with alpha
  std::uint64_t duration = 0;          // ns
  std::uint32_t fps = 0;
  ProbeKind kind = ProbeKind::Nothing;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ColourMatrix matrix = ColourMatrix::Unknown;
  bool has_audio = false;
  bool full_range = false;
  bool alpha = false;
};

[[nodiscard]] ProbeInfo parse_probe_output(std::string_view text);

// Why a probe gave nothing: FFmpeg's failure, or a description without any stream
// (then `text` holds FFmpeg's whole error text, possibly empty).
struct ProbeError {
  std::optional<FfmpegRunError> run;
  std::string text;
};

// Runs FFmpeg on the input ("-i" and a path, or a device's options) for at most one
// picture and one second, 10 s at most.
[[nodiscard]] std::expected<ProbeInfo, ProbeError> probe_media(const std::filesystem::path& program,
                                                              const std::vector<std::string>& input);

// The size a picture of w x h is scaled to inside a box: aspect kept, never
// enlarged, even sides of at least 2.
struct FittedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const FittedSize&, const FittedSize&) = default;
};
[[nodiscard]] FittedSize fit_even_size(std::uint32_t w, std::uint32_t h, std::uint32_t box_w, std::uint32_t box_h);

}  // namespace corvalith::ziroraraz
