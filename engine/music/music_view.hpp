// The music answer: the saved settings, what the player is doing, and why the
// beat input or the song source doesn't work.
#pragma once

#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "engine/music/music_config.hpp"

namespace corvalith::engine {

struct MusicNowPlaying {
  bool playing = false;
  double level = 0.0;  // not finite: written as null
  std::optional<std::string> title;
  std::optional<std::string> artist;
  bool operator==(const MusicNowPlaying&) const = default;
};
CORVALITH_JSON_RECORD(MusicNowPlaying);

struct MusicView {
  MusicConfig config;
  MusicNowPlaying now;
  std::optional<std::string> beat_problem;  // a sentence for the user
  std::optional<std::string> song_problem;
  bool operator==(const MusicView&) const = default;
};
CORVALITH_JSON_RECORD(MusicView);

// Every member is written, members in byte order.
[[nodiscard]] json::Value music_config_to_json(const MusicConfig& config);
[[nodiscard]] json::Value music_now_playing_to_json(const MusicNowPlaying& now);
[[nodiscard]] json::Value music_view_to_json(const MusicView& view);

}  // namespace corvalith::engine
