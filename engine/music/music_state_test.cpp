/*
 * Checks the playing rule for each song source at one fixed moment, 10'000 ms, against beats that
 * are fresh, stale or ahead of the clock.
 */
#include "engine/music/music_state.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

TEST(MusicNow, TheSongSourceSaysWhatCountsAsPlaying) {
  const MusicConfig off{};
  const MusicConfig player{.song = SongSource::Player};
  const MusicConfig file{.song = SongSource::File, .file = "C:\\now.txt"};
  const MusicConfig file_with_beat{.beat_input = "Desktop", .song = SongSource::File, .file = "C:\\now.txt"};
  MusicPlayer beat{.last_beat_ms = 10'000, .level = 0.456F};
  // Exactly kBeatLiveMs old, which is already too old: the age must be less than 2500.
  MusicPlayer stale_beat{.last_beat_ms = 10'000 - kBeatLiveMs, .level = 0.456F};
  // Has a level but no beat time, so it shows that a level alone never counts as playing.
  MusicPlayer song{.title = "Song", .artist = "Band", .playing = PlayerPlaying::Playing, .level = 0.5F};
  // The age is 10'000 - 20'000, below the limit, so the beat is live. 0.125 is exact in binary and
  // its 12.5 rounds away from zero, giving 0.13.
  MusicPlayer future_beat{.last_beat_ms = 20'000, .level = 0.125F};  // the clock went back
  // The cases hold references, so the configs and players must be named variables that outlive the
  // table.
  struct Case {
    const MusicConfig& config;
    const MusicPlayer& player;
    bool playing;
    double level;
  };
  const Case cases[] = {
      {off, beat, true, 0.46},
      {off, stale_beat, false, 0.0},
      {off, song, false, 0.0},
      {player, song, true, 0.5},
      {player, beat, true, 0.46},
      {player, stale_beat, false, 0.0},
      {file, song, true, 0.5},
      {file, beat, false, 0.0},
      {file_with_beat, song, false, 0.0},
      {file_with_beat, beat, true, 0.46},
      {off, future_beat, true, 0.13},
  };
  for (const auto& c : cases) {
    const MusicNowPlaying now = music_now(c.config, c.player, 10'000);
    EXPECT_EQ(now.playing, c.playing) << static_cast<int>(c.config.song) << " " << c.player.level;
    EXPECT_DOUBLE_EQ(now.level, c.level) << static_cast<int>(c.config.song) << " " << c.player.level;
    // Title and artist are passed on even when nothing counts as playing.
    EXPECT_EQ(now.title, c.player.title);
    EXPECT_EQ(now.artist, c.player.artist);
  }
}

}  // namespace
}  // namespace corvalith::engine
