// Changing the music settings by a patch: each member named in it checked
// against the kind of its value in force, blank names made none, the whole
// checked against the music rules, saved as "music" and put in force, under the
// engine's state lock so two changes never lose each other's. The overlays get
// a fresh "music" frame, and the problems the music player last reported are
// dropped: they were about the settings replaced.
#pragma once

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "engine/music/music_view.hpp"
#include "engine/settings/config_patch.hpp"

namespace corvalith::engine {

class Engine;

// The new settings, checked, or an invalid error; nothing is saved here.
[[nodiscard]] EngineResult<MusicConfig> merge_music_patch(const MusicConfig& current, const ConfigPatch& patch);

// Sends the music now-state to the overlays with a music, sound or fx layer,
// changed or not.
void publish_music_now(const Engine& engine);

// The music view once the settings are in force.
[[nodiscard]] async::Task<EngineResult<MusicView>> change_music_settings(Engine& engine, ConfigPatch patch);

}  // namespace corvalith::engine
