// The music settings: the audio source whose sound gives the beat, and where
// the playing song's name comes from. The load keeps whatever texts were
// stored; the settings route that writes them checks them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::engine {

enum class SongSource : std::uint8_t { Off, Player, File };
CORVALITH_JSON_ENUM(SongSource);

struct MusicConfig {
  std::optional<std::string> beat_input;  // none: no beat
  SongSource song = SongSource::Off;
  std::optional<std::string> file;        // full path of the text file another program writes
  bool operator==(const MusicConfig&) const = default;
};
CORVALITH_JSON_RECORD(MusicConfig);

}  // namespace corvalith::engine
