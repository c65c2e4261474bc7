/*
 * Ties the music settings and the song source to their JSON names.
 */
#include "engine/music/music_config.hpp"

#include "base/json/form.hpp"

namespace corvalith::engine {

// The names follow the enumerators' order (Off, Player, File), so a new source must take the same
// place in both lists.
CORVALITH_JSON_ENUM_FORM(SongSource, "off", "player", "file")

CORVALITH_JSON_RECORD_FORM(MusicConfig, "MusicConfig", json::kAllDefault,
                           json::field("beat_input", &MusicConfig::beat_input), json::field("song", &MusicConfig::song),
                           json::field("file", &MusicConfig::file))

}  // namespace corvalith::engine
