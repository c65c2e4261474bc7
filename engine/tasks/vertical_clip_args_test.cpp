/*
 * Compares both argument lists with expected ones written out in full, element by element. The
 * expected graphs and style are separate copies, not built from the header's constants, so a
 * change to an option, its place or the filter text shows up as a failure. No FFmpeg is run.
 */
#include "engine/tasks/vertical_clip_args.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvalith::engine {
namespace {

using Args = std::vector<std::string>;

// The first four entries are the shared head and the rest is the input. The encode test relies on
// that split.
const Args kHeadAndInput{"-hide_banner", "-loglevel",     "error", "-nostdin", "-protocol_whitelist", "file", "-f",
                         "mov",          "-enable_drefs", "0",     "-i",       "file:/c/a.mp4"};
constexpr std::string_view kBlurred =
    "[0:v]split=2[bg][fg];[bg]scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920,boxblur=20:2[back];"
    "[fg]scale=1080:-2[front];[back][front]overlay=(W-w)/2:(H-h)/2";
constexpr std::string_view kStyle =
    "FontName=Helvetica,Fontsize=12,Bold=1,PrimaryColour=&H00FFFFFF,OutlineColour=&H00000000,BorderStyle=1,Outline=2,"
    "Shadow=0,Alignment=2,MarginV=55,MarginL=20,MarginR=20";

TEST(VerticalClipArgs, FrameSampler) {
  Args want = kHeadAndInput;
  want.insert(want.end(),
              {"-an", "-vf", "fps=2,scale=320:180", "-frames:v", "600", "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
  EXPECT_EQ(frame_sample_args("/c/a.mp4"), want);
  // The length is pinned as well, so an edit to the style text is noticed even in this test, which
  // doesn't use it.
  EXPECT_EQ(kSubtitleStyle.size(), 165U);
}

TEST(VerticalClipArgs, EncodeInBothLayoutsWithAndWithoutSubtitles) {
  struct Case {
    const char* name;
    std::optional<std::string> subtitles, crop;
    std::string graph;
  };
  // Starts with a comma because it is put between the layout and the closing format filter.
  const std::string subs = std::string(",subtitles=subs.srt:force_style='") + std::string(kStyle) + "'";
  const std::string follow =
      "[0:v]scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920:x='clip((0.5)*iw-540,0,iw-1080)':"
      "y='(ih-1920)/2'";
  // Both layouts, each with and without subtitles: the subtitle filter has to follow the finished
  // picture in either one.
  const Case cases[] = {
      {"blurred", std::nullopt, std::nullopt, std::string(kBlurred) + ",format=yuv420p[v]"},
      {"blurred, subtitles", "subs.srt", std::nullopt, std::string(kBlurred) + subs + ",format=yuv420p[v]"},
      {"follow", std::nullopt, "0.5", follow + ",format=yuv420p[v]"},
      {"follow, subtitles", "subs.srt", "0.5", follow + subs + ",format=yuv420p[v]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The encode has -n between head and input, so the head is spelled out again and the shared
    // list is taken from its fifth entry on.
    Args want{"-hide_banner", "-loglevel", "error", "-nostdin", "-n"};
    want.insert(want.end(), kHeadAndInput.begin() + 4, kHeadAndInput.end());
    want.insert(want.end(), {"-filter_complex",
                             c.graph,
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
                             "file:/c/a vertical.mp4.part"});
    // The output ends in ".part" as in real use, which shows that "-f mp4" is passed and the path
    // goes out with its "file:" prefix.
    EXPECT_EQ(vertical_clip_args("/c/a.mp4", "/c/a vertical.mp4.part", c.subtitles, c.crop), want);
  }
}

}  // namespace
}  // namespace corvalith::engine
