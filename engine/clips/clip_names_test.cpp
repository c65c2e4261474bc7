/*
 * Checks the stem for ordinary and odd paths, then the title each function falls back to.
 */
#include "engine/clips/clip_names.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

TEST(ClipNames, StemAndItsFallbacks) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> stem;
  };
  // The byte 0xFF never occurs in UTF-8, so it becomes U+FFFD, written here as its three bytes.
  const Case cases[] = {
      {"/clips/best.moment.mp4", "best.moment"},
      {"/clips/.mp4", ".mp4"},
      {"raid.mkv", "raid"},
      {"/clips/noext", "noext"},
      {"/clips/", std::nullopt},
      {"/clips/\xff.mp4", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clip_file_stem(c.path), c.stem ? std::optional<std::string>(*c.stem) : std::nullopt) << c.path;
  }
  EXPECT_EQ(trimmed_clip_title("/c/a.b.mp4"), "a.b trimmed");
  EXPECT_EQ(trimmed_clip_title("/c/"), "clip trimmed");
  EXPECT_EQ(upload_clip_title("/c/"), "");
}

}  // namespace
}  // namespace corvalith::engine
