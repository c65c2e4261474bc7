/*
 * Checks the names against one fixed instant, so that no result depends on the clock or time zone
 * of the machine. The first test covers pattern expansion, the length limit and the extensions
 * without touching the disk. The second makes real files in a temporary folder to see the counter
 * at work.
 */
#include "studio/kinds/recording_names.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace corvalith::studio {
namespace {

// Saturday, 3 May 2025, 14:05:09 at UTC+2.
NamingInstant at_three_may() {
  NamingInstant at;
  // Years count from 1900 and months from 0, so 125 and 4 mean May 2025.
  at.local.tm_year = 125;
  at.local.tm_mon = 4;
  at.local.tm_mday = 3;
  at.local.tm_hour = 14;
  at.local.tm_min = 5;
  at.local.tm_sec = 9;
  at.local.tm_wday = 6;
  // The same moment as the fields above: 12:05:09 UTC, 7200 s behind the local 14:05:09.
  at.unix_seconds = 1746273909;
  at.utc_offset_s = 7200;
  return at;
}

TEST(RecordingNames, PatternsExpandForOneInstant) {
  const NamingVideoInfo video{1920, 1080, 1280, 720, 60};
  struct Case {
    std::string_view pattern;
    bool spaces;
    std::string_view want;
  };
  // The rows include near misses: %s gives the Unix seconds but %ss the seconds of the minute, and
  // a percent sign that starts no specifier disappears.
  const Case cases[] = {
      {"%CCYY-%MM-%DD %hh-%mm-%ss", true, "2025-05-03 14-05-09.mkv"},
      {"%CCYY-%MM-%DD %hh-%mm-%ss", false, "2025-05-03_14-05-09.mkv"},
      {"%YY%MM%DD", true, "250503.mkv"},
      {"%I %p", true, "02 PM.mkv"},
      {"%a %B", true, "Sat May.mkv"},
      {"%A %b %d %H:%M:%S %y %Y", true, "Saturday May 03 140509 25 2025.mkv"},
      {"%z %Z", true, "+0200 +02:00.mkv"},
      {"%FPS %CRES %ORES %VF", true, "60 1920x1080 1280x720 NV12.mkv"},
      {"%s", true, "1746273909.mkv"},
      {"%ss", true, "09.mkv"},
      {"a\"b%c*d/e:f<g>h?i\\j|k", true, "abcdefghijk.mkv"},
      {"x%", true, "x.mkv"},
      {"%%", true, "%.mkv"},
      {"%Q", true, "Q.mkv"},
      {"", true, ".mkv"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_recording_name(c.pattern, "mkv", c.spaces, video, at_three_may()), c.want) << c.pattern;
  }
  // Cut by characters, before the extension.
  EXPECT_EQ(format_recording_name(std::string(300, 'a'), "mp4", true, video, at_three_may()), std::string(255, 'a') + ".mp4");
  // Each é takes two bytes, so this name has 255 characters in 510 bytes and must come through
  // uncut. One more é is cut off.
  std::string wide;
  for (int i = 0; i < 255; ++i) wide += "\xc3\xa9";
  EXPECT_EQ(format_recording_name(wide, "mp4", true, video, at_three_may()), wide + ".mp4");
  EXPECT_EQ(format_recording_name(wide + "\xc3\xa9", "mp4", true, video, at_three_may()), wide + ".mp4");

  for (const auto& [format, ext] : {std::pair{"ts", "mkv"}, {"fmov", "mov"}, {"webm", "mp4"}, {"flv", "mkv"}}) {
    EXPECT_EQ(recording_extension(format), ext) << format;
  }
}

TEST(RecordingNames, ATakenNameGetsACounter) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("recording-names-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // With the plain name and number 2 both taken, the search has to go on to 3.
  std::ofstream(dir / "x.mp4") << "";
  std::ofstream(dir / "x (2).mp4") << "";
  RecordingNameSettings settings{.folder = dir.string(), .name_pattern = "x", .format = "mp4"};
  EXPECT_EQ(recording_file_name_at({}, settings, at_three_may()), dir / "x (3).mp4");
  settings.overwrite = true;
  EXPECT_EQ(recording_file_name_at({}, settings, at_three_may()), dir / "x.mp4");
  // The fresh settings also turn overwriting off again. Number 2 is free here because the existing
  // file has a space where this name has an underscore.
  settings = {.folder = dir.string(), .name_pattern = "x", .format = "mp4", .allow_spaces = false};
  EXPECT_EQ(recording_file_name_at({}, settings, at_three_may()), dir / "x_(2).mp4");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::studio
