/*
 * Builds two FFmpeg argument lists that share the same head and input options. One samples a clip
 * into small raw frames on standard output; the other composes a filter graph for the portrait
 * picture and encodes it to MP4. Nothing is run here, and the order matters: options before the
 * input apply to reading it, those after it to the output.
 */
#include "engine/tasks/vertical_clip_args.hpp"

#include <fmt/format.h>

#include "engine/ffmpeg/ffmpeg_input.hpp"
#include "engine/ffmpeg/tool_ffmpeg.hpp"

namespace corvalith::engine {

namespace {

// Sample i lies i / 2 seconds into the clip, so whoever turns indexes back into times must use the
// same rate. With at most 600 frames, the first 300 seconds are covered.
constexpr int kSampleRate = 2;

std::vector<std::string> head() {
  std::vector<std::string> args(kToolFfmpegHead.begin(), kToolFfmpegHead.end());
  return args;
}

void append_input(std::vector<std::string>& args, const std::filesystem::path& source) {
  auto input = ffmpeg_input_args(source);
  args.insert(args.end(), input.begin(), input.end());
}

std::string subtitle_filter(const std::optional<std::string>& subtitles) {
  if (!subtitles) return {};
  // The leading comma chains this onto the filter before it. The style stands in single quotes
  // because its own commas would otherwise end the filter.
  return ",subtitles=" + escape_filter_path(*subtitles) + ":force_style='" + std::string(kSubtitleStyle) + "'";
}

}  // namespace

std::vector<std::string> frame_sample_args(const std::filesystem::path& source) {
  auto args = head();
  append_input(args, source);
  // Raw frames come with no separators, so the reader cuts them by size alone: 320 * 180 * 4 =
  // 230400 bytes each.
  args.insert(args.end(), {"-an", "-vf", fmt::format("fps={},scale={}:{}", kSampleRate, kSampleWidth, kSampleHeight),
                           "-frames:v", std::to_string(kSampleFramesMax), "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
  return args;
}

std::vector<std::string> vertical_clip_args(const std::filesystem::path& source, const std::filesystem::path& output,
                                            const std::optional<std::string>& subtitles,
                                            const std::optional<std::string>& crop_x) {
  auto args = head();
  args.emplace_back("-n");
  append_input(args, source);
  std::string graph;
  if (crop_x) {
    // The picture is scaled to cover 1080x1920, then cut. For a width of 3413, a centre of 0.5
    // puts the left edge at 1166, while 0.1 gives -199, which clip() raises to 0. The brackets
    // keep a sum in `crop_x` whole when it is multiplied.
    graph = "[0:v]scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920:x='clip((" + *crop_x +
            ")*iw-540,0,iw-1080)':y='(ih-1920)/2'";
  } else {
    // The background covers the frame and is blurred; the front keeps its shape at full width,
    // with -2 rounding the height to an even number as the encoder's pixel format needs.
    graph =
        "[0:v]split=2[bg][fg];[bg]scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920,boxblur=20:2["
        "back];[fg]scale=1080:-2[front];[back][front]overlay=(W-w)/2:(H-h)/2";
  }
  graph += subtitle_filter(subtitles) + ",format=yuv420p[v]";
  // The "?" in "0:a?" lets a clip without sound through. The format is named outright because the
  // caller's ".part" ending tells FFmpeg nothing.
  args.insert(args.end(), {"-filter_complex",
                           graph,
                           "-map",
                           "[v]",
                           "-map",
                           "0:a?",
                           "-c:v",
                           "libx264",
                           "-preset",
                           "veryfast",
                           "-threads",
                           "2",
                           "-crf",
                           "20",
                           "-c:a",
                           "aac",
                           "-b:a",
                           "160k",
                           "-movflags",
                           "+faststart",
                           "-f",
                           "mp4",
                           ffmpeg_file_arg(output)});
  return args;
}

}  // namespace corvalith::engine
