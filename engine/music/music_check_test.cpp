/*
 * Runs the music rules over a table of configs, each paired with the exact message expected or
 * with none. The cases sit on both sides of each limit and mix faults to pin down which one is
 * named first. Blank texts get a test of their own, because the validation leaves its config
 * unchanged and relies on the blanks being removed beforehand.
 */
#include "engine/music/music_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith::engine {
namespace {

// The four messages are written out again here, so a changed wording in the checks fails these
// tests until both agree.
constexpr std::string_view kBeat = "beat_input: the name of an OBS audio source, up to 256 letters.";
constexpr std::string_view kNoFile = "file: pick the text file the song's name is in.";
constexpr std::string_view kFullPath = "file: pick the text file with its full path.";
constexpr std::string_view kTxt = "file: pick a .txt file (what Snip or Tuna write).";

// Sets SongSource::File as well, so a case that expects no problem also shows that the file
// satisfies the source that needs it.
MusicConfig with_file(std::string file) { return {.song = SongSource::File, .file = std::move(file)}; }

TEST(MusicCheck, TheFirstBrokenRuleInItsOrderIsNamed) {
  // 512 bytes in all, so a limit that counted bytes would refuse it.
  std::string e_acute_256;
  for (int i = 0; i < 256; ++i) e_acute_256 += "\xC3\xA9";  // 256 characters of two bytes
  struct Case {
    MusicConfig config;
    std::optional<std::string_view> problem;
  };
  // The longest path allowed is 3 characters of "C:\", 1017 letters and 4 of ".txt", 1024
  // together; one letter more must fail. The over-long path gets the full-path message, since
  // length, control characters and form share one rule. "C:\now.txt\.." fails on its extension
  // because its last name is "..", not "now.txt".
  const Case cases[] = {
      {{}, std::nullopt},
      {{.beat_input = e_acute_256}, std::nullopt},
      {{.beat_input = std::string(257, 'a')}, kBeat},
      {{.beat_input = "Mic\n"}, kBeat},
      {{.beat_input = "Mic\xC2\x85"}, kBeat},  // U+0085 is a control character too
      {{.song = SongSource::File}, kNoFile},
      {{.beat_input = "a\tb", .song = SongSource::File}, kBeat},     // the beat is judged first
      {{.song = SongSource::Player, .file = "now.txt"}, kFullPath},  // a file is checked whatever the song source
      {with_file("C:\\Music\\now.txt"), std::nullopt},
      {with_file("d:/music/NOW.TxT"), std::nullopt},
      {with_file("\\\\server\\share\\now.txt"), std::nullopt},
      {with_file("\\\\?\\C:\\now.txt"), std::nullopt},
      {with_file("\\\\.\\pipe\\now.txt"), std::nullopt},
      {with_file("C:\\a.b\\now.txt"), std::nullopt},
      {with_file("C:\\" + std::string(1017, 'a') + ".txt"), std::nullopt},  // 1024 characters
      {with_file("C:\\" + std::string(1018, 'a') + ".txt"), kFullPath},
      {with_file("now.txt"), kFullPath},
      {with_file("C:now.txt"), kFullPath},
      {with_file("\\now.txt"), kFullPath},
      {with_file("/home/me/now.txt"), std::nullopt},  // a full path of this system
      {with_file("home/me/now.txt"), kFullPath},
      {with_file("\\\\server"), kFullPath},
      {with_file("\\\\server\\"), kFullPath},
      {with_file("C:\\a\x7F\\now.txt"), kFullPath},
      {with_file("C:\\logs\\now.log"), kTxt},
      {with_file("C:\\logs\\now"), kTxt},
      {with_file("C:\\logs\\now."), kTxt},
      {with_file("C:\\logs\\.txt"), kTxt},  // a name that only starts with a full stop has no extension
      {with_file("C:\\now.txt\\.."), kTxt},
      {with_file("C:\\"), kTxt},
  };
  for (const auto& c : cases) {
    // The texts are printed on a failure, with "-" for none, as the cases have no names.
    EXPECT_EQ(validate_music_config(c.config), c.problem)
        << c.config.beat_input.value_or("-") << " " << c.config.file.value_or("-");
  }
}

TEST(MusicCheck, BlankTextsBecomeNoneAndOthersStayAsGiven) {
  // "\xE3\x80\x80" is U+3000, the ideographic space, so blank means more than ASCII white space.
  MusicConfig config{.beat_input = " \t\xE3\x80\x80", .file = " C:\\now.txt "};
  unset_blank_music_texts(config);
  EXPECT_EQ(config.beat_input, std::nullopt);
  // The spaces at both ends stay: the text isn't blank, so it isn't touched.
  EXPECT_EQ(config.file, " C:\\now.txt ");
  config.file = "";
  unset_blank_music_texts(config);
  EXPECT_EQ(config.file, std::nullopt);
}

}  // namespace
}  // namespace corvalith::engine
