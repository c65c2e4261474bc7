/*
 * Works out from the settings and the player's last report whether music plays, and builds the
 * page's view around that. The rule takes the time as an argument and reads no clock or engine, so
 * tests can fix the moment.
 */
#include "engine/music/music_state.hpp"

#include <cmath>

#include "engine/clock.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

MusicNowPlaying music_now(const MusicConfig& config, const MusicPlayer& player, std::int64_t steady_ms) {
  // A clock read before the beat was stored still counts the beat as live.
  const bool beat_live = player.last_beat_ms && steady_ms - *player.last_beat_ms < kBeatLiveMs;
  // Stands for no song source, and for a song file with a beat input, where a title alone doesn't
  // mean sound.
  bool playing = beat_live;
  if (config.song == SongSource::Player) {
    playing = beat_live || player.playing == PlayerPlaying::Playing;
  } else if (config.song == SongSource::File && !config.beat_input) {
    playing = player.title.has_value();
  }
  MusicNowPlaying now;
  now.playing = playing;
  // Two decimals: 0.456 becomes 45.6, rounds to 46 and gives 0.46.
  now.level = playing ? std::round(static_cast<double>(player.level) * 100.0) / 100.0 : 0.0;
  now.title = player.title;
  now.artist = player.artist;
  return now;
}

MusicView music_view(const Engine& engine) {
  MusicView view;
  view.config = engine.music().config();
  // One copy serves both the playing state and the problems, so they belong to the same report.
  const MusicPlayer player = engine.music().player();
  view.now = music_now(view.config, player, engine.clock().steady_ms());
  view.beat_problem = player.beat_problem;
  view.song_problem = player.song_problem;
  return view;
}

}  // namespace corvalith::engine
