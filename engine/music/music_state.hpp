// The music state the engine keeps: the settings in force, and what the music
// player last reported (the song, whether it plays, the beat's level, and why
// a source doesn't work). Overlays see it as the "music" frame, the page as the
// music view; both are worked out the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>

#include "engine/locked_value.hpp"
#include "engine/music/music_config.hpp"
#include "engine/music/music_view.hpp"

namespace corvalith::engine {

class Engine;

// A beat counts as live for this long after the level was last loud.
inline constexpr std::int64_t kBeatLiveMs = 2500;

enum class PlayerPlaying : std::uint8_t { Unreported, Stopped, Playing };

struct MusicPlayer {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  PlayerPlaying playing = PlayerPlaying::Unreported;
  std::optional<std::string> beat_problem;  // a sentence for the user
  std::optional<std::string> song_problem;
  std::optional<std::int64_t> last_beat_ms;  // on the steady clock
  float level = 0.0F;                        // 0 to 1
};

class MusicState {
 public:
  [[nodiscard]] MusicConfig config() const { return config_.get(); }
  void set_config(MusicConfig config) { config_.set(std::move(config)); }
  [[nodiscard]] MusicPlayer player() const { return player_.get(); }
  // `f` changes the player state in place under its mutex; it must not wait.
  template <class F>
  auto update_player(F&& f) {
    return player_.update(std::forward<F>(f));
  }

 private:
  LockedValue<MusicConfig, std::shared_mutex> config_;
  LockedValue<MusicPlayer> player_;
};

// What plays now, at `steady_ms`: with no song source the beat alone says
// whether music plays; the media player also when it says it plays; a song
// file by its title when there is no beat input. The level shows (to two
// decimals) only while music plays.
[[nodiscard]] MusicNowPlaying music_now(const MusicConfig& config, const MusicPlayer& player, std::int64_t steady_ms);

// The settings and the player state, each copied under its own lock.
[[nodiscard]] MusicView music_view(const Engine& engine);

}  // namespace corvalith::engine
