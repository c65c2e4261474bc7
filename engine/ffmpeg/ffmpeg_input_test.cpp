/*
 * Compares whole argument lists, so an added, missing or reordered argument fails, and checks the
 * escaping of a name character by character.
 */
#include "engine/ffmpeg/ffmpeg_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalith::engine {
namespace {

using Args = std::vector<std::string>;

TEST(FfmpegInput, TheContainerFollowsTheExtensionAndThePathIsAFilePath) {
  const Args mov{"-protocol_whitelist", "file", "-f", "mov", "-enable_drefs", "0", "-i"};
  const Args mkv{"-protocol_whitelist", "file", "-f", "matroska", "-i"};
  struct Case {
    std::string path;
    Args head;
  };
  // Just the last extension counts, so "a.mkv.mov" is read as mov. "/c/.mkv" is too:
  // std::filesystem takes a name that is one leading dot and text as having no extension.
  for (const auto& c : {Case{"/c/a.mkv", mkv}, Case{"/c/a.MKV", mkv}, Case{"/c/a.mp4", mov}, Case{"/c/a.mkv.mov", mov},
                        Case{"/c/noext", mov}, Case{"/c/.mkv", mov}, Case{"-y.mkv", mkv}}) {
    SCOPED_TRACE(c.path);
    Args want = c.head;
    want.push_back("file:" + c.path);
    EXPECT_EQ(ffmpeg_input_args(c.path), want);
  }
}

TEST(FfmpegInput, FilterPathEscapesEveryFilterSeparator) {
  EXPECT_EQ(escape_filter_path("subs.srt"), "subs.srt");
  // Each separator gains one backslash, the backslash itself included, while é passes through as
  // it is.
  EXPECT_EQ(escape_filter_path("C:\\a'b,c;d[e]é.srt"), "C\\:\\\\a\\'b\\,c\\;d\\[e\\]é.srt");
}

}  // namespace
}  // namespace corvalith::engine
