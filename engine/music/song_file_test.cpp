/*
 * Checks how text becomes a title and an artist, first on strings in memory and then through the
 * job that reads a real file. The string cases need no engine, while the file cases run the job to
 * its end on the test engine.
 */
#include "engine/music/song_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/testing/test_engine.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::engine {
namespace {

TEST(SongFile, TheFirstTwoLinesThatArentBlankAreTitleAndArtist) {
  struct Case {
    std::string_view text;
    SongText song;
  };
  // A line of control characters alone still takes the title's place and cleans to none, so
  // "Artist" stays the artist. The bytes C2 85 are one character, 133, and go together.
  const Case cases[] = {
      {"", {}},
      {"\n  \r\n", {}},
      {"Blue Monday\r\nNew Order\nextra", {"Blue Monday", "New Order"}},
      {"\n\n  Song  \n\n\tArtist\t\n", {"Song", "Artist"}},
      {"Only", {"Only", std::nullopt}},
      {"\x01\x02\nArtist", {std::nullopt, "Artist"}},
      {"Tit\x07le\xC2\x85!", {"Title!", std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_song_text(c.text), c.song) << c.text;
  EXPECT_EQ(clean_song_line(std::string(300, 'a')), std::string(200, 'a'));
  // The cut comes before the trim: 199 letters and one space are kept, then the space goes.
  EXPECT_EQ(clean_song_line(std::string(199, 'a') + "  b"), std::string(199, 'a'));
}

class SongFileJob : public testing::EngineTest {};

TEST_F(SongFileJob, ReadsTheFileWithBadBytesReplacedAndSaysWhenItCantOpenIt) {
  store::testing::TempFolder dir;
  const auto path = dir.path() / "now.txt";
  // E9 alone isn't valid UTF-8, so it reads back as U+FFFD, the bytes EF BF BD.
  std::ofstream(path, std::ios::binary) << "Caf\xE9\nBand";
  auto song = run(read_song_file_job(path));
  ASSERT_TRUE(song && *song);
  EXPECT_EQ(**song, (SongText{"Caf\xEF\xBF\xBD", "Band"}));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "";
  EXPECT_EQ(run(read_song_file_job(path)).value().value(), SongText{});
  auto missing = run(read_song_file_job(dir.path() / "gone.txt"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(to_text(missing->error()),
            "The song file can't be opened. Check the app that writes it is running, or pick the file again.");
}

}  // namespace
}  // namespace corvalith::engine
