/*
 * Describes the music answer's members once and turns the settings, the playing state or the whole
 * view into JSON through the same conversion. A member added to one of these types must be listed
 * in its form too.
 */
#include "engine/music/music_view.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

// The order here isn't the order written: the members come out sorted, "artist" first and "title"
// last.
CORVALITH_JSON_RECORD_FORM(MusicNowPlaying, "MusicNowPlaying", json::field("playing", &MusicNowPlaying::playing),
                           json::field("level", &MusicNowPlaying::level),
                           json::field("title", &MusicNowPlaying::title),
                           json::field("artist", &MusicNowPlaying::artist))

CORVALITH_JSON_RECORD_FORM(MusicView, "MusicView", json::field("config", &MusicView::config),
                           json::field("now", &MusicView::now), json::field("beat_problem", &MusicView::beat_problem),
                           json::field("song_problem", &MusicView::song_problem))

json::Value music_config_to_json(const MusicConfig& config) { return json::to_value(config); }
json::Value music_now_playing_to_json(const MusicNowPlaying& now) { return json::to_value(now); }
// The nested config and playing state follow their own forms, so they look the same here as when
// written alone.
json::Value music_view_to_json(const MusicView& view) { return json::to_value(view); }

}  // namespace corvalith::engine
